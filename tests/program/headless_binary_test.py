#!/usr/bin/env python3
"""Runs the couteau program itself headless: a whole run with every output, refusals,
outputs checked at start and never spoilt, a long run, and the default printer."""

import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

from checks import check, waits_to_open

# The worked example, then a printing: the reference, a key after the table, one after the graph.
KEYS = ("200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n"
        "Iref\nab")

ZONE_COLUMNS = ["hx", "hm", "hm2R", "hm4f", "md1", "md2", "md1d2", "mv", "deltaC", "lbf",
                "lbfp", "u6"]
NUMBERS = ["diameter", "radius", "zoneCount", "focal", "focalRatio", "airyRadius", "vOffset",
           "bestParabola", "highestHeight", "lowestHeight", "maxEdge", "minEdge",
           "candidateFits", "pairDeviation", "pairHolds", "printRequested", "fieldError",
           "fieldValue"]
ARRAYS = {"readingExcess": 7, "profileHeight": 7, "parabolaA": 5, "parabolaB": 5,
          "largestDeviation": 5, "lambdaRatio": 5, "deviation": 7, "sortBuffer": 7}
TEXTS = ["clientRef", "inputText", "tableRule", "tableCells", "valueTemplate"]
# Only a run that went wrong is waited for this long.
TIMEOUT = 60


def run(program, args, stdin=None):
    result = subprocess.run([program] + args, input=stdin, capture_output=True, timeout=TIMEOUT)
    return result.returncode, result.stderr.decode("utf-8", "replace")


def is_number(value):
    return isinstance(value, (int, float)) or value in ("inf", "-inf", "nan")


def check_record(path):
    record = json.loads(path.read_text(encoding="utf-8"))
    expected = set(NUMBERS) | set(ARRAYS) | set(TEXTS) | {"zoneTable", "parabolaHeight"}
    check(set(record) == expected, f"record keys: {sorted(set(record) ^ expected)}")
    for name in NUMBERS:
        check(is_number(record[name]), f"{name} is not a number")
    for name, size in ARRAYS.items():
        check(len(record[name]) == size and all(map(is_number, record[name])), f"{name}")
    check(set(record["zoneTable"]) == set(ZONE_COLUMNS), "zoneTable columns")
    for column in ZONE_COLUMNS:
        check(len(record["zoneTable"][column]) == 7, f"zoneTable.{column}")
    check([len(row) for row in record["parabolaHeight"]] == [7] * 5, "parabolaHeight")
    for name in TEXTS:
        check(isinstance(record[name], str), f"{name} is not a text")
    return record


def whole_run(program, folder):
    keys = folder / "keys.txt"
    keys.write_text(KEYS, encoding="utf-8")
    screens, record, paper = folder / "screens", folder / "record.json", folder / "paper.txt"
    status, errors = run(program, ["--keys", str(keys), f"--screens={screens}", "--record",
                                   str(record), "--printer", f"txt:{paper}",
                                   "--date", "12-31-2026"])
    check(status == 0, f"exit status {status}: {errors}")
    dumps = sorted(screens.glob("*.txt"))
    check(dumps and dumps[0].name == "001.txt", "no screen 001.txt")
    for dump in dumps:
        lines = dump.read_text(encoding="utf-8").split("\n")
        check(len(lines[:25]) == 25 and all(len(line) == 80 for line in lines[:25]),
              f"{dump.name} is not 25 lines of 80 characters")
        check(dump.with_suffix(".png").read_bytes().startswith(b"\x89PNG"),
              f"{dump.stem}.png is not a PNG picture")
    kept = check_record(record)
    check(kept["diameter"] == 200 and kept["zoneCount"] == 4, "the mirror is not kept")
    check(kept["clientRef"] == "ref", "the client reference is not kept")
    printed = paper.read_text(encoding="utf-8")
    check("BULLETIN DE CONTROLE" in printed and "12-31-2026" in printed,
          "the paper has no report of the given date")

    # A record to a device or a pipe is written straight into it.
    result = subprocess.run([program, "--keys", str(keys), "--record", "/dev/stdout"],
                            capture_output=True, timeout=TIMEOUT)
    check(result.returncode == 0 and json.loads(result.stdout)["clientRef"] == "ref",
          f"record to standard output: {result.returncode} {result.stderr!r}")

    # The same keys from standard input.
    status, errors = run(program, ["--keys", "-", "--record", str(record)], KEYS.encode())
    check(status == 0, f"keys from standard input: exit status {status}: {errors}")
    check_record(record)

    # The same keys from a named pipe whose writer comes only once the run waits for it.
    fifo = folder / "keys.fifo"
    os.mkfifo(fifo)
    record.unlink()
    child = subprocess.Popen([program, "--keys", str(fifo), "--record", str(record)],
                             stderr=subprocess.PIPE)

    def waits_for_writer():
        check(child.poll() is None, "the run ended before the key file's writer came")
        return waits_to_open(child.pid)

    wait_for(waits_for_writer, "the run never waited for the key file's writer")
    fifo.write_text(KEYS, encoding="utf-8")
    errors = child.communicate(timeout=TIMEOUT)[1].decode("utf-8", "replace")
    check(child.returncode == 0, f"keys from a late writer: exit status {child.returncode}: {errors}")
    check(check_record(record)["clientRef"] == "ref", "the late writer's keys were not typed")


def refusals(program, folder):
    keys = folder / "keys.txt"
    keys.write_text("200\n{Foo}\n", encoding="utf-8")
    good = folder / "good.txt"
    good.write_text("200\n", encoding="utf-8")
    record, screens = folder / "record.json", folder / "screens"
    cases = [
        (["--keys", str(keys), "--record", str(record), "--screens", str(screens)],
         "line 2, column 1: unknown key {Foo}"),
        (["--keys", str(folder / "absent.txt")], "cannot read the key file"),
        (["--keys", str(folder)], "cannot read the key file"),
        (["--keys", "/dev/urandom"], "larger than 16 MB"),
        (["--keys", str(good), "--record", str(folder)], "cannot write the record"),
        (["--keys", str(good), "--screens", str(folder / "none" / "screens")],
         f"cannot make the screens folder {folder}/none/screens: No such file or directory"),
        (["--keys", "-", "--date", "31-12-2026"], "--date 31-12-2026"),
        (["--record", str(record)], "--record works only in a headless run"),
        (["--frobnicate"], "unknown option '--frobnicate'"),
    ]
    for args, message in cases:
        status, errors = run(program, args, b"")
        check(status == 2, f"{args}: exit status {status}")
        check(message in errors, f"{args}: message {errors!r}")
    check(not record.exists() and not screens.exists() and not (folder / "none").exists(),
          "a refused run wrote its outputs")


def outputs_checked(program, folder):
    """A printer file or record that cannot be made is told before anything runs."""
    keys = folder / "keys.txt"
    keys.write_text(KEYS, encoding="utf-8")
    plain = folder / "plain"
    plain.write_text("kept", encoding="utf-8")
    missing = folder / "missing"
    cases = [
        ([f"--printer=pdf:{missing}/x.pdf"], f"pdf:{missing}/x.pdf: the folder {missing} does not exist"),
        ([f"--printer=txt:{missing}/x.txt"], f"txt:{missing}/x.txt: the folder {missing} does not exist"),
        ([f"--printer=pdf:{plain}/x.pdf"], f"{plain} is not a folder"),
        ([f"--printer=txt:{folder}"], f"txt:{folder}: it is a folder"),
        (["--printer=pdf:/dev/null"], "pdf:/dev/null: it is not a regular file"),
        (["--record", f"{missing}/r.json"], f"the folder {missing} does not exist"),
    ]
    if os.getuid() != 0:
        locked = folder / "locked"
        locked.mkdir(mode=0o555)
        cases.append(([f"--printer=pdf:{locked}/x.pdf"], f"cannot write in the folder {locked}"))
    for args, message in cases:
        status, errors = run(program, ["--keys", str(keys)] + args)
        check(status == 2, f"{args}: exit status {status}")
        check(message in errors and errors.count("\n") == 1, f"{args}: message {errors!r}")
    check(not missing.exists(), "a missing folder was made")
    check(plain.read_text(encoding="utf-8") == "kept", "a file in the way was changed")

    # A printer path that is a folder is a device that cannot be opened, told at print time.
    screens = folder / "screens"
    status, errors = run(program, ["--keys", str(keys), "--printer", str(folder),
                                   "--screens", str(screens)])
    check(status == 0, f"printer on a folder: exit status {status}: {errors}")
    shown = [dump.read_text(encoding="utf-8").split("\n")[24] for dump in sorted(screens.glob("*.txt"))]
    check(any(row.startswith("Périphérique non disponible") for row in shown),
          f"printer on a folder: no message on row 25: {shown}")


def wait_for(condition, message):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        check(time.monotonic() < deadline, message)
        time.sleep(0.01)


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True)
    check(info.returncode == 0 and not info.stderr, f"{path}: not a whole PDF: {info.stderr}")
    return int(re.search(r"^Pages:\s+(\d+)", info.stdout, re.M).group(1))


def outputs_kept(program, folder):
    """What was there before stays whole until the new file replaces it whole."""
    keys = folder / "keys.txt"
    keys.write_text(KEYS, encoding="utf-8")
    viewed = folder / "viewed.txt"
    viewed.write_text(KEYS.replace("Iref\nab", "Vab"), encoding="utf-8")

    # A link to a PDF: the target is replaced when the printing is complete, the link kept.
    (folder / "real").mkdir()
    target = folder / "real" / "bulletin.pdf"
    target.write_bytes(b"an earlier bulletin")
    link = folder / "link.pdf"
    link.symlink_to(pathlib.Path("real") / "bulletin.pdf")
    status, errors = run(program, ["--keys", str(viewed), f"--printer=pdf:{link}"])
    check(status == 0, f"no printing: exit status {status}: {errors}")
    check(target.read_bytes() == b"an earlier bulletin", "a run that never printed touched the PDF")
    status, errors = run(program, ["--keys", str(keys), f"--printer=pdf:{link}"])
    check(status == 0, f"printing through a link: exit status {status}: {errors}")
    check(link.is_symlink(), "the link was replaced")
    check(pdf_pages(target) == 1, "the link's target is not the new PDF")
    check(sorted(p.name for p in folder.iterdir()) == ["keys.txt", "link.pdf", "real", "viewed.txt"]
          and [p.name for p in (folder / "real").iterdir()] == ["bulletin.pdf"],
          f"files left beside the outputs: {sorted(map(str, folder.rglob('*')))}")

    # A run stopped among its printings leaves the printer's file whole, and nothing beside
    # it: seen at any moment, it is the earlier file or whole printings. The text printer is
    # reached through a link and killed, the PDF stopped.
    stopped = folder / "stopped"
    stopped.mkdir()
    status, errors = run(program, ["--keys", str(keys), "--date", "12-31-2026",
                                   f"--printer=txt:{folder / 'one.txt'}"])
    check(status == 0, f"one printing: exit status {status}: {errors}")
    printing = (folder / "one.txt").read_bytes()
    (folder / "one.txt").unlink()

    def text_printings(path):
        paper = path.read_bytes()
        check(paper == printing * paper.count(printing), f"{path.name} seen half written")
        return paper.count(printing)

    many = folder / "many.txt"
    many.write_text(KEYS + "Iab" * 3000, encoding="utf-8")
    (stopped / "link.txt").symlink_to("paper.txt")
    for name, printer, stop, printings in (
            ("bulletin.pdf", "pdf:bulletin.pdf", subprocess.Popen.terminate, pdf_pages),
            ("paper.txt", "txt:link.txt", subprocess.Popen.kill, text_printings)):
        output = stopped / name
        earlier = b"an earlier " + name.encode()
        output.write_bytes(earlier)
        child = subprocess.Popen([program, "--keys", str(many), "--date", "12-31-2026",
                                  f"--printer={printer}"], cwd=stopped)
        wait_for(lambda: output.read_bytes() != earlier and printings(output) >= 3,
                 f"{name}: three printings never came")
        stop(child)
        child.wait(timeout=TIMEOUT)
        check(child.returncode != 0, f"{name}: the run ended before it was stopped")
        check(printings(output) >= 3, f"the stopped run's {name} lost its printings")
        if stop is subprocess.Popen.kill:
            # A kill, which nothing can block, may land between naming the next version and
            # renaming it over the file: that version may be left beside it, never in its place.
            for left in stopped.glob(name + ".couteau-*"):
                left.unlink()
    check(sorted(p.name for p in stopped.iterdir()) == ["bulletin.pdf", "link.txt", "paper.txt"]
          and (stopped / "link.txt").is_symlink(),
          f"files left beside the printer's files: {sorted(p.name for p in stopped.iterdir())}")
    many.unlink()

    # A run killed while its printer (a FIFO that is read slowly) waits leaves the earlier
    # record and screens whole, and nothing else. A hundred printings are more than the pipe holds.
    keys.write_text(KEYS + "Iab" * 100, encoding="utf-8")
    fifo = folder / "paper.fifo"
    os.mkfifo(fifo)
    record, screens = folder / "record.json", folder / "screens"
    record.write_text('{"earlier": true}\n', encoding="utf-8")
    screens.mkdir()
    earlier_screen = "earlier screen\n"
    (screens / "001.txt").write_text(earlier_screen, encoding="utf-8")
    child = subprocess.Popen([program, "--keys", str(keys), "--record", str(record),
                              "--screens", str(screens), f"--printer=txt:{fifo}"],
                             stderr=subprocess.PIPE)
    with open(fifo, "rb", buffering=0) as paper:
        check(paper.read(1), "nothing printed")
        wait_for(lambda: "pipe_write" in pathlib.Path(f"/proc/{child.pid}/wchan").read_text(),
                 "the run never waited for its printer")
        check(json.loads(record.read_text(encoding="utf-8")) == {"earlier": True},
              "the earlier record was lost while the run went on")
        child.kill()
        child.wait(timeout=TIMEOUT)
    check(json.loads(record.read_text(encoding="utf-8")) == {"earlier": True},
          "the earlier record was lost to a killed run")
    for dump in screens.iterdir():
        text = dump.read_bytes()
        whole = (dump.suffix == ".txt" and (text == earlier_screen.encode() or
                                            len(text.decode("utf-8").split("\n")[:25]) == 25)
                 or dump.suffix == ".png" and text.startswith(b"\x89PNG") and text.endswith(b"IEND\xaeB`\x82"))
        check(whole, f"{dump.name} is not a whole screen")
    check(sorted(p.name for p in folder.iterdir()) ==
          ["keys.txt", "link.pdf", "paper.fifo", "real", "record.json", "screens", "stopped",
           "viewed.txt"],
          f"files left beside the outputs: {sorted(p.name for p in folder.iterdir())}")

    # A whole run replaces them.
    status, errors = run(program, ["--keys", str(keys), "--record", str(record),
                                   "--screens", str(screens)])
    check(status == 0, f"exit status {status}: {errors}")
    check_record(record)
    check((screens / "001.txt").read_text(encoding="utf-8") != earlier_screen, "screen not replaced")


def programs_started(program, args, env, trace):
    """The programs the run starts, as strace sees their execve calls (a search of the path
    tries each folder: each try counts), its own start left out. A sanitized build's leak
    checker cannot work under strace."""
    result = subprocess.run(["strace", "-f", "-qq", "-e", "trace=execve", "-o", str(trace),
                             program] + args, env=dict(env, ASAN_OPTIONS="detect_leaks=0"),
                            capture_output=True, timeout=TIMEOUT)
    check(result.returncode == 0, f"{args} under strace: {result.stderr!r}")
    calls = [line for line in trace.read_text(encoding="utf-8").splitlines() if "execve(" in line]
    return calls[1:]


def default_printer(program, folder):
    """Without --printer and without a parallel port, the system's default queue, asked once
    at the first printing: a run that never prints starts no other program."""
    if os.path.exists("/dev/lp0"):
        print("skipped: this machine has a parallel port")
        return
    keys = folder / "keys.txt"
    keys.write_text(KEYS + "Iab", encoding="utf-8")
    viewed = folder / "viewed.txt"
    viewed.write_text(KEYS.replace("Iref\nab", "Vab"), encoding="utf-8")
    (folder / "lp").write_text(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{folder}/lp-args'\n"
                               f"for last; do :; done\ncp \"$last\" '{folder}/job.pdf'\n")
    (folder / "lp").chmod(0o755)
    env = dict(os.environ, PATH=f"{folder}:{os.environ['PATH']}")
    asked = folder / "lpstat-calls"
    for answer, queue in (("system default destination: salle", "salle"),
                          ("no system default destination", None)):
        (folder / "lpstat").write_text(f"#!/bin/sh\necho asked >> '{asked}'\necho '{answer}'\n")
        (folder / "lpstat").chmod(0o755)
        asked.unlink(missing_ok=True)
        started = programs_started(program, ["--keys", str(viewed)], env, folder / "execve.txt")
        check(not started and not asked.exists(), f"a run that never prints started {started}")
        screens = folder / f"screens-{queue}"
        result = subprocess.run([program, "--keys", str(keys), "--screens", str(screens)],
                                env=env, capture_output=True, timeout=TIMEOUT)
        check(result.returncode == 0, f"{answer}: exit status {result.returncode}")
        check(asked.read_text(encoding="utf-8") == "asked\n",
              f"{answer}: two printings asked lpstat {asked.read_text(encoding='utf-8')!r}")
        rows = [dump.read_text(encoding="utf-8").split("\n")[24]
                for dump in sorted(screens.glob("*.txt"))]
        unavailable = any(row.startswith("Périphérique non disponible") for row in rows)
        if queue:
            args = (folder / "lp-args").read_text(encoding="utf-8").split("\n")
            check(args[args.index("-d") + 1] == queue, f"lp was given {args}")
            check((folder / "job.pdf").read_bytes().startswith(b"%PDF-"), "no PDF job")
            check(not unavailable, "the queue was not printed to")
        else:
            check(unavailable, f"no message that the port is not there: {rows}")


def peak_memory_kb(program, args):
    """The run's peak resident memory, as the kernel counts it for that one child. A sanitized
    build would otherwise keep what is freed in quarantine."""
    env = dict(os.environ, ASAN_OPTIONS="quarantine_size_mb=0:thread_local_quarantine_size_kb=0")
    child = subprocess.Popen([program] + args, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    check(os.waitstatus_to_exitcode(status) == 0, f"{args}: {child.stderr.read()!r}")
    return usage.ru_maxrss


def long_run(program, folder):
    """The text printer holds only the line the head is on, however long the run."""
    peaks = {}
    for printings in (100, 2000):
        keys, paper = folder / f"keys{printings}.txt", folder / f"paper{printings}.txt"
        keys.write_text(KEYS + "Iab" * (printings - 1), encoding="utf-8")
        peaks[printings] = peak_memory_kb(program, ["--keys", str(keys), f"--printer=txt:{paper}"])
        check(paper.read_text(encoding="utf-8").count("BULLETIN DE CONTROLE") == printings,
              f"{printings} printings are not all on the paper")
    # Each printing's 80 lines kept would add about 5 KB: 9 MB over the longer run.
    check(peaks[2000] - peaks[100] < 2048, f"peak memory grows with the printings: {peaks} KB")


def loaded_libraries(program, args):
    """The shared objects the dynamic loader maps for a run, as it reports them."""
    result = subprocess.run([program] + args, capture_output=True, timeout=TIMEOUT,
                            env=dict(os.environ, LD_DEBUG="files"))
    check(result.returncode == 0, f"{args}: exit status {result.returncode}")
    log = result.stderr.decode("utf-8", "replace")
    return {pathlib.Path(name).name
            for name in re.findall(r"file=(\S+) \[\d+\];  generating link map", log)}


def libraries(program, folder):
    keys = folder / "keys.txt"
    keys.write_text(KEYS, encoding="utf-8")
    # A headless run maps what it uses and no more: no window, no PDF library.
    plain = loaded_libraries(program, ["--keys", str(keys), "--printer", f"txt:{folder / 'p.txt'}"])
    check(len(plain) <= 25, f"{len(plain)} libraries: {sorted(plain)}")
    loaded_late = [name for name in plain if re.match(r"libX11|libcairo|libsixel|couteau_", name)]
    check(not loaded_late, f"a headless run loads {loaded_late}")
    # Writing a PDF loads its module, and the document is whole.
    pdf = folder / "paper.pdf"
    with_pdf = loaded_libraries(program, ["--keys", str(keys), "--printer", f"pdf:{pdf}"])
    check("couteau_pdf.so" in with_pdf and any(name.startswith("libcairo") for name in with_pdf),
          f"a PDF run does not load the PDF module: {sorted(with_pdf)}")
    check(pdf.read_bytes().startswith(b"%PDF-"), "the PDF is not written")


def main():
    mode, program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="couteau-") as folder:
        {"whole-run": whole_run, "refusals": refusals, "outputs-checked": outputs_checked,
         "outputs-kept": outputs_kept, "long-run": long_run,
         "default-printer": default_printer,
         "libraries": libraries}[mode](program, pathlib.Path(folder))
    print("ok")


if __name__ == "__main__":
    main()
