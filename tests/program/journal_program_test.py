#!/usr/bin/python3
"""The journal of tests, through the program itself.

pty: a test typed at the terminal and killed at its summary is whole in the journal, and
--load shows that summary again and prints the bulletin of the original session; a test killed
after five of its eight readings comes back with --resume at the sixth.
files: two runs appending at once, an entry cut short, a full disk, a folder that cannot be
written, `couteau history`, tests added from test files and brought back, each bad input told
with its file and line, the dates of --date and --load, and drafts resumed after their first
fields.
stops: a run killed between appending its test and removing its draft, a headless run stopped
by a signal there, runs stopped while they wait for the journal's lock, and the draft synced
before it takes its place (through strace).
odd: a journal or a draft that is a pipe, a folder, a device or too large, a line nested too
deep, test files that are pipes, outputs named as the journal, and a journal named that is not
one.
"""

import fcntl
import json
import os
import pathlib
import resource
import signal
import subprocess
import sys
import tempfile
import time

import pexpect

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_test  # noqa: E402
from checks import check, fail, polls_without_limit, waits_for_lock  # noqa: E402
from terminal_test import READINGS, SUMMARY, failed_check  # noqa: E402

# Only a run that went wrong is waited for this long.
TIMEOUT = 60
DATE = "12-31-2026"
EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
WORKED = "200\n2000\n\no" + "".join(reading + "\n" for reading in READINGS)
PRINTING = "IRef. 12\nab"


def run(binary, args, keys=None, work=None, env=None, preexec=None, date=DATE, traced=()):
    """A run of the program, under `traced` (a command such as strace's); with keys, headless on
    them, on `date`. Gives (status, stderr)."""
    command = [*traced, binary]
    if keys is not None:
        key_file = pathlib.Path(work) / "keys.txt"
        key_file.write_text(keys, encoding="utf-8")
        command += ["--keys", str(key_file), "--date", date]
    if traced:
        # A sanitized build's leak checker cannot run under ptrace.
        env = dict(env or os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    result = subprocess.run(command + args, capture_output=True, text=True, timeout=TIMEOUT,
                            env=env, preexec_fn=preexec)
    return result.returncode, result.stderr


def entries(journal):
    """The journal's lines, each of which must be a whole JSON object."""
    lines = pathlib.Path(journal).read_text(encoding="utf-8").splitlines()
    try:
        return [json.loads(line) for line in lines]
    except ValueError as error:
        fail(f"{journal} holds a line that is no JSON ({error}):\n" + "\n".join(lines))


class Terminal(terminal_test.Terminal):
    """The program in a pseudo-terminal with these arguments, its journal under `data`."""

    def __init__(self, binary, args, data):
        self.screen = terminal_test.Screen(80, 25)
        self.stream = terminal_test.Stream(self.screen)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="",
                   XDG_DATA_HOME=str(data))
        self.child = pexpect.spawn(binary, ["--date", DATE] + args, dimensions=(25, 80), env=env)

    def wait_for(self, checks, what):
        """Until the checks pass on the screen the run waits at, all it wrote read: by then
        the journal holds what it keeps of the keys typed."""
        self.wait_quiet(lambda: failed_check(self, checks) is None,
                        lambda: f"{what}: {failed_check(self, checks)!r}")

    def killed(self):
        self.child.kill(signal.SIGKILL)
        self.wait_until(lambda: not self.child.isalive(), "the end of the run")
        self.child.close()


def type_line(terminal, text, cursor):
    terminal.send(text + "\r")
    terminal.wait_for([("cursor", *cursor)], f"the cursor after {text!r}")


def type_mirror(terminal):
    type_line(terminal, "200", (12, 30))
    type_line(terminal, "2000", (14, 30))
    terminal.send("\r")
    terminal.wait_for([(24, 32, "VALIDATION o/n ?")], "the validation")
    terminal.send("o")
    terminal.wait_for([("cursor", 5, 27)], "the first reading")


def check_killed_at_summary(binary, work):
    data = pathlib.Path(work) / "data"
    paper = pathlib.Path(work) / "paper.txt"
    terminal = Terminal(binary, ["--printer", "txt:/dev/null"], data)
    type_mirror(terminal)
    for reading in READINGS[:-1]:
        terminal.send(reading + "\r")
    terminal.send(READINGS[-1] + "\r")
    terminal.wait_for(SUMMARY, "the summary")
    summary = terminal.rows()[18:25]
    terminal.killed()

    journal = data / "couteau" / "journal.jsonl"
    lines = entries(journal)
    check(len(lines) == 1 and lines[0]["kind"] == "test" and lines[0]["test"] == 1,
          f"the journal after the kill: {lines}")
    check(lines[0]["typed"]["readings"] == READINGS, f"the readings kept: {lines[0]['typed']}")
    check(not (data / "couteau" / "journal.draft.json").exists(), "the draft was left")

    terminal = Terminal(binary, ["--load", "--printer", "txt:" + str(paper)], data)
    terminal.wait_for(SUMMARY, "the summary of the loaded test")
    check(terminal.rows()[18:25] == summary,
          "the loaded summary differs:\n" + "\n".join(terminal.rows()[18:25]))
    terminal.send("I")
    terminal.wait_for([(25, 1, "Ref Client:")], "the client reference")
    terminal.send("Ref. 12\r")
    terminal.wait_for([(1, 1, "+----------+")], "the table")
    terminal.send(" ")
    terminal.wait_for([(19, 13, "-* Aberrations transversales réduites *-")], "the graph")
    terminal.send(" ")
    terminal.wait_for(terminal_test.RESULTS_MENU, "the results menu")
    terminal.child.kill(signal.SIGTERM)
    terminal.ended()

    original = pathlib.Path(work) / "original.txt"
    status, errors = run(binary, ["--printer", "txt:" + str(original)], WORKED + PRINTING, work)
    check(status == 0, f"the original session: {status} {errors}")
    check(paper.read_text(encoding="utf-8") == original.read_text(encoding="utf-8"),
          "the bulletin printed after --load differs from the original session's:\n" +
          paper.read_text(encoding="utf-8"))
    lines = entries(journal)
    check([line["kind"] for line in lines] == ["test", "clientRef"] and lines[1]["test"] == 1
          and lines[1]["clientRef"] == "Ref. 12", f"the journal after printing: {lines}")


def check_killed_in_the_readings(binary, work):
    data = pathlib.Path(work) / "resumed"
    terminal = Terminal(binary, ["--printer", "txt:/dev/null"], data)
    type_mirror(terminal)
    rows = [5, 6, 7, 8, 12, 13]
    for reading, row in zip(READINGS[:5], rows[1:]):
        type_line(terminal, reading, (row, 27))
    terminal.killed()

    terminal = Terminal(binary, ["--resume", "--printer", "txt:/dev/null"], data)
    shown = [(row, 17, "Zone %d:   %s" % (i % 4 + 1, READINGS[i]))
             for i, row in enumerate(rows[:5])]
    terminal.wait_for(shown + [(13, 17, "Zone 2:  "), ("cursor", 13, 27)],
                      "the five readings and the sixth asked")
    for reading in READINGS[5:]:
        terminal.send(reading + "\r")
    terminal.wait_for(SUMMARY, "the summary of the resumed test")
    terminal.killed()
    lines = entries(data / "couteau" / "journal.jsonl")
    check(len(lines) == 1 and lines[0]["typed"]["readings"] == READINGS,
          f"the journal of the resumed test: {lines}")


def check_two_runs_at_once(binary, work):
    journal = pathlib.Path(work) / "both.jsonl"
    again = "r" + "".join(reading + "\n" for reading in READINGS)
    runs = []
    for name in ("first", "second"):
        keys = pathlib.Path(work) / f"{name}.txt"
        keys.write_text(WORKED + again * 14, encoding="utf-8")
        runs.append(subprocess.Popen([binary, "--keys", str(keys), "--journal", str(journal)],
                                     stderr=subprocess.PIPE, text=True))
    for program in runs:
        check(program.wait(timeout=TIMEOUT) == 0,
              "a run appending at once: " + program.stderr.read())
    numbers = [line["test"] for line in entries(journal)]
    check(numbers == list(range(1, 31)), f"two runs at once numbered their tests {numbers}")


def check_cut_short_and_full(binary, work):
    journal = pathlib.Path(work) / "cut.jsonl"
    status, errors = run(binary, ["--journal", str(journal)], WORKED, work)
    check(status == 0 and errors == "", f"a first test: {status} {errors}")
    whole = journal.read_bytes()

    # The disk is full for the journal: a file may not grow past the entry already there.
    def full():
        resource.setrlimit(resource.RLIMIT_FSIZE, (len(whole) + 100, len(whole) + 100))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    record = pathlib.Path(work) / "full.json"
    status, errors = run(binary, ["--journal", str(journal), "--record", str(record)],
                         WORKED, work, preexec=full)
    check(status == 0, f"a full disk stopped the test: {status} {errors}")
    check(errors.count("\n") == 1 and str(journal) in errors, f"a full disk told {errors!r}")
    check(journal.read_bytes() == whole, "a full disk left part of an entry in the journal")
    check(json.loads(record.read_text(encoding="utf-8"))["lambdaRatio"][4] == 110.645744,
          "the test was not reduced on a full disk")

    # A crash in the middle of a write leaves the entry cut short: it is skipped, the next
    # one starts on a line of its own.
    journal.write_bytes(whole + whole[:len(whole) // 2])
    status, errors = run(binary, ["--journal", str(journal)], WORKED, work)
    check(status == 0 and errors == "", f"appending after a cut entry: {status} {errors}")
    result = subprocess.run([binary, "history", "--journal", str(journal)], capture_output=True,
                            text=True, timeout=TIMEOUT)
    check(result.returncode == 0 and result.stderr ==
          f"couteau: {journal}:2: an entry cut short by a crash or a full disk: skipped\n",
          f"history over a cut entry: {result.returncode} {result.stderr!r}")
    check([line.split()[0] for line in result.stdout.splitlines()[1:]] == ["1", "2"],
          "history over a cut entry:\n" + result.stdout)


def check_unwritable(binary, work):
    blocker = pathlib.Path(work) / "not-a-folder"
    blocker.write_text("a file", encoding="utf-8")
    paper = pathlib.Path(work) / "unwritable.txt"
    status, errors = run(binary, ["--journal", str(blocker / "journal.jsonl"),
                                  "--printer", "txt:" + str(paper)], WORKED + PRINTING, work)
    check(status == 0, f"an unwritable journal stopped the test: {status} {errors}")
    check(errors.count("\n") == 1 and "not-a-folder" in errors,
          f"an unwritable journal was told {errors!r}")
    check("BULLETIN DE CONTROLE" in paper.read_text(encoding="utf-8"),
          "the bulletin was not printed with an unwritable journal")


def check_history(binary, work):
    journal = pathlib.Path(work) / "history.jsonl"
    status, errors = run(binary, ["--journal", str(journal)],
                         WORKED + PRINTING + "r150\n1500\n\no1\n2\n3\n4\n5\n6\n", work)
    check(status == 0 and errors == "", f"two mirrors: {status} {errors}")

    def history(*args):
        result = subprocess.run([binary, "history", "--journal", str(journal), *args],
                                capture_output=True, text=True, timeout=TIMEOUT)
        check(result.returncode == 0 and result.stderr == "",
              f"history {args}: {result.returncode} {result.stderr}")
        return result.stdout

    table = history().splitlines()
    check(table[0].split() == ["N°", "Date", "et", "heure", "Diamètre", "Rayon", "Zones",
                               "Parabole", "Précision", "RMS", "(nm)", "Strehl", "Correction",
                               "(%)", "Réf.", "client", "Séries", "Source", "Cible"],
          f"the headings: {table[0]}")
    check(len(table) == 3 and table[1].split()[:1] == ["1"] and table[1].endswith(
        "200     2000      4         4  Lambda/110.6        1.34  0.9998           100.1  Ref. 12"),
        "\n".join(table))
    check(table[2].split()[0] == "2" and " 150 " in table[2] and " 1500 " in table[2]
          and table[2].split()[5] == "3", "\n".join(table))
    kept = history("--mirror", "150/1500").splitlines()
    check(len(kept) == 2 and kept[1] == table[2], "--mirror 150/1500:\n" + "\n".join(kept))
    tests = json.loads(history("--json"))
    check([test["test"] for test in tests] == [1, 2] and tests[0]["clientRef"] == "Ref. 12"
          and tests[0]["precision"] == "Lambda/110.6"
          and tests[0]["record"]["lambdaRatio"][4] == 110.645744
          and tests[1]["typed"]["readings"] == ["1", "2", "3", "4", "5", "6"], f"--json: {tests}")
    result = subprocess.run([binary, "history", "--help"], capture_output=True, text=True)
    check(result.returncode == 0 and "couteau history" in result.stdout
          and "--mirror D/R" in result.stdout, "history --help:\n" + result.stdout)

    # Loading the last test prints nothing before its summary, which is the first screen.
    screens = pathlib.Path(work) / "loaded"
    status, errors = run(binary, ["--journal", str(journal), "--load", "--screens",
                                  str(screens)], "", work)
    shown = sorted(screens.glob("*.txt"))
    check(status == 0 and len(shown) == 2, f"--load drew {len(shown)} screens: {errors}")
    check("RESUME DES CALCULS" in shown[0].read_text(encoding="utf-8"), "--load's first screen")
    check(len(entries(journal)) == 3, "--load appended its test again")


def check_file_tests(binary, work):
    """Tests added from test files among typed ones: --load shows one of the screens' shape as
    if typed, tells why any other cannot be shown; --resume and the numbers go on as ever."""
    journal = pathlib.Path(work) / "files.jsonl"
    status, errors = run(binary, ["--journal", str(journal)], WORKED, work)
    examples = pathlib.Path(__file__).resolve().parents[2] / "examples"
    # The worked example's file, of no date, is the test typed: added all the same.
    result = subprocess.run([binary, "add", "--again", "--journal", str(journal),
                             str(examples / "worked_example.toml"), str(examples / "pin_test.toml")],
                            capture_output=True, text=True, timeout=TIMEOUT)
    check(result.returncode == 0 and result.stdout == "2\n3\n", f"add: {result.stdout!r} "
          f"{result.stderr}")

    # Shown as the same test typed with the file's numbers (11.3, not 11.30) would be.
    typed = pathlib.Path(work) / "typed.jsonl"
    as_in_the_file = WORKED.replace("11.30", "11.3")
    run(binary, ["--journal", str(typed)], as_in_the_file, work)
    shown = {}
    for name, args in [("file", ["--journal", str(journal), "--load", "2"]),
                       ("typed", ["--journal", str(typed), "--load", "1"])]:
        screens = pathlib.Path(work) / f"{name}-screens"
        paper = pathlib.Path(work) / f"{name}.txt"
        status, errors = run(binary, args + ["--screens", str(screens), "--printer",
                                             "txt:" + str(paper)], PRINTING, work)
        check(status == 0 and errors == "", f"--load of the {name} test: {status} {errors}")
        shown[name] = ([path.read_text(encoding="utf-8") for path in sorted(screens.glob("*.txt"))],
                       paper.read_text(encoding="utf-8"))
    check("RESUME DES CALCULS" in shown["file"][0][0], "--load of a test file: its first screen")
    check(shown["file"][0][0] == shown["typed"][0][0],
          "the test file's summary:\n" + shown["file"][0][0] + "\n" + shown["typed"][0][0])
    # Printed with the date of the run that added it, as a test of the screens with its own.
    added = entries(journal)[1]["date"]
    date = f"Date....:  {added[5:7]}-{added[8:10]}-{added[:4]}"
    check(shown["file"][1] == shown["typed"][1].replace("Date....:  12-31-2026", date),
          "the bulletin of the test file:\n" + shown["file"][1])
    lines = entries(journal)
    check(len(lines) == 4 and lines[3]["kind"] == "clientRef" and lines[3]["test"] == 2 and
          lines[3]["date"] == added, f"the reference printed for the test file: {lines[3:]}")

    # Any other shape is told in one line, and nothing runs.
    text = journal.read_text(encoding="utf-8")
    status, errors = run(binary, ["--journal", str(journal), "--load", "3"], "", work)
    check(status == 2 and errors == f"couteau: {journal}:3: test 3 cannot be shown on the screens: "
          "its zones are given by their radii, not by a mask's edges (couteau analyse 3 gives its "
          "figures)\n", f"--load of a pin test: {status} {errors!r}")
    check(journal.read_text(encoding="utf-8") == text, "a refused --load changed the journal")

    # A test typed after them takes the next number, a draft resumed among them too.
    run(binary, ["--journal", str(journal)], "200\n2000\n\no10.15\n", work)
    status, errors = run(binary, ["--journal", str(journal), "--resume"],
                         "".join(reading + "\n" for reading in READINGS[1:]), work)
    lines = entries(journal)
    check(status == 0 and errors == "" and lines[-1]["test"] == 4 and
          lines[-1]["typed"]["readings"] == READINGS, f"--resume after test files: {errors} "
          f"{lines[-1:]}")
    result = subprocess.run([binary, "history", "--journal", str(journal)], capture_output=True,
                            text=True, timeout=TIMEOUT)
    check(result.returncode == 0 and
          [line.split()[0] for line in result.stdout.splitlines()[1:]] == ["1", "2", "3", "4"],
          "history of both kinds:\n" + result.stdout)


def check_bad_inputs(binary, work):
    journal = pathlib.Path(work) / "bad.jsonl"
    status, _ = run(binary, ["--journal", str(journal)], WORKED, work)
    entry = journal.read_text(encoding="utf-8")
    draft = pathlib.Path(work) / "bad.draft.json"
    # A test file's reading that no field of the screens takes, added all the same.
    huge = pathlib.Path(work) / "huge.toml"
    huge.write_text("diameter = 200\nradius = 2000\nedges = [0, 50, 100]\n"
                    "readings = [[1, 2], [1.1, 1e300]]\n", encoding="utf-8")
    added = pathlib.Path(work) / "added.jsonl"
    subprocess.run([binary, "add", "--journal", str(added), str(huge)], capture_output=True,
                   timeout=TIMEOUT, check=True)
    cases = [
        (added.read_text(encoding="utf-8"), None, ["--load", "1"],
         f"{journal}:1: test 1 cannot be shown on the screens: its reading 1e+300 does not fit "
         "the screens' field (couteau analyse 1 gives its figures)", False),
        # (journal, draft, arguments, the message after "couteau: ", also told by history)
        (entry + "not json\n", None, ["--load", "1"], f"{journal}:2: not JSON", True),
        (entry.replace('"format":1', '"format":7'), None, ["--load"],
         f"{journal}:1: an entry of format 7, which this version of couteau does not know", True),
        (entry, None, ["--load", "4"], f"{journal}: no test 4 (its tests are numbered 1 to 1)",
         False),
        ("", None, ["--load"], f"{journal}: the journal holds no test yet", False),
        (entry.replace('"diameter":"200"', '"diameter":"2OO"'), None, ["--load"],
         f'{journal}:1: the diameter "2OO" is no longer accepted as it was typed', False),
        (entry.replace('"10.15",', ''), None, ["--load"],
         f"{journal}:1: fewer readings than the zones ask", False),
        (entry.replace('"14.21"]', '"14.21","1"]'), None, ["--load"],
         f"{journal}:1: more readings than the zones ask (1 too many)", False),
        (entry, None, ["--resume"], f"no test in progress to resume ({draft} is not there)",
         False),
        (entry, '{"format":1,', ["--resume"], f"{draft}:1: cut short", False),
        (entry, '{"format":1,"mirrorValidated":true,"typed":{"diameter":"200","radius":"-1",'
         '"zonesAnswer":"","readings":[]}}', ["--resume"],
         f'{draft}:1: the radius of curvature "-1" is no longer accepted as it was typed', False),
    ]
    for text, draft_text, args, message, in_history in cases:
        journal.write_text(text, encoding="utf-8")
        if draft_text is None:
            draft.unlink(missing_ok=True)
        else:
            draft.write_text(draft_text, encoding="utf-8")
        before = journal.stat().st_mtime_ns
        status, errors = run(binary, ["--journal", str(journal)] + args, "", work)
        check(status == 2 and errors == f"couteau: {message}\n",
              f"{args} on a bad input: status {status}, told {errors!r} instead of {message!r}")
        if in_history:
            status, errors = run(binary, ["history", "--journal", str(journal)])
            check(status == 2 and errors == f"couteau: {message}\n",
                  f"history on a bad input: status {status}, told {errors!r}")
        check(journal.read_text(encoding="utf-8") == text and journal.stat().st_mtime_ns == before,
              f"{args} changed the journal")


def check_dates(binary, work):
    journal = pathlib.Path(work) / "dated.jsonl"
    for date in ("01-03-2027", "01-05-2027"):
        status, errors = run(binary, ["--journal", str(journal)], WORKED, work, date=date)
        check(status == 0 and errors == "", f"a test of {date}: {status} {errors}")
    dates = [line["date"][:11] for line in entries(journal)]
    check(dates == ["2027-01-03T", "2027-01-05T"], f"the entries of --date are dated {dates}")
    result = subprocess.run([binary, "history", "--journal", str(journal)], capture_output=True,
                            text=True, timeout=TIMEOUT)
    check([line[6:16] for line in result.stdout.splitlines()[1:]] == ["2027-01-03", "2027-01-05"],
          "history of the tests of --date:\n" + result.stdout)
    result = subprocess.run([binary, "analyse", "1", "--journal", str(journal)],
                            capture_output=True, text=True, timeout=TIMEOUT)
    check(result.stdout.splitlines()[1].startswith("Test 1 du 2027-01-03 "), "analyse 1:\n" + result.stdout)

    # Printed again on another day, the bulletin of a loaded test keeps its date, and the
    # reference typed for it is dated as the test.
    paper = pathlib.Path(work) / "dated.txt"
    status, errors = run(binary, ["--journal", str(journal), "--load", "1",
                                  "--printer", "txt:" + str(paper)], PRINTING, work)
    check(status == 0 and errors == "", f"--load 1 and a printing: {status} {errors}")
    text = paper.read_text(encoding="utf-8")
    check("Date....:  01-03-2027" in text, "the bulletin of a loaded test:\n" + text)
    lines = entries(journal)
    check(len(lines) == 3 and lines[2]["kind"] == "clientRef" and lines[2]["test"] == 1
          and lines[2]["date"] == lines[0]["date"], f"the reprint's entry: {lines[2:]}")

    # New readings of the loaded mirror are a new test, of the run's own date.
    status, errors = run(binary, ["--journal", str(journal), "--load", "1",
                                  "--printer", "txt:" + str(paper)],
                         "R" + "".join(reading + "\n" for reading in READINGS) + PRINTING, work)
    lines = entries(journal)
    check(status == 0 and lines[3]["test"] == 3 and lines[3]["date"].startswith("2026-12-31T"),
          f"new readings after --load: {status} {errors} {lines[3:]}")
    check(paper.read_text(encoding="utf-8").count("Date....:  12-31-2026") == 1,
          "the bulletin of the new readings:\n" + paper.read_text(encoding="utf-8"))


def check_partial_drafts(binary, work):
    """A run stopped after its first fields is resumed at the first field not yet accepted."""
    cases = [
        ("200\n", "2000\n\no" + "".join(reading + "\n" for reading in READINGS),
         {"diameter": "200", "radius": "2000", "zonesAnswer": "", "readings": READINGS}),
        ("200\n2000\n", "o\n1\n100\no1\n2\n",
         {"diameter": "200", "radius": "2000", "zonesAnswer": "o", "zoneCount": "1",
          "zoneRadii": ["100"], "readings": ["1", "2"]}),
    ]
    for typed, resumed, expected in cases:
        journal = pathlib.Path(work) / "partial.jsonl"
        journal.unlink(missing_ok=True)
        status, errors = run(binary, ["--journal", str(journal)], typed, work)
        check(status == 0 and not journal.exists(), f"typing {typed!r}: {status} {errors}")
        status, errors = run(binary, ["--journal", str(journal), "--resume"], resumed, work)
        check(status == 0 and errors == "", f"resuming after {typed!r}: {status} {errors}")
        lines = entries(journal)
        check(len(lines) == 1 and lines[0]["typed"] == expected,
              f"the test resumed after {typed!r}: {[line['typed'] for line in lines]}")


def check_full_disk_draft(binary, work):
    """A disk that fills after the first field: the test is not journaled, and is told so."""
    scratch = pathlib.Path(work) / "scratch.jsonl"
    run(binary, ["--journal", str(scratch)], "200\n", work)
    size = (pathlib.Path(work) / "scratch.draft.json").stat().st_size

    # The draft of the diameter fits, the next one (the radius added) and the entry do not.
    def full():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size + 8, size + 8))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    journal = pathlib.Path(work) / "filled.jsonl"
    status, errors = run(binary, ["--journal", str(journal)], WORKED, work, preexec=full)
    check(status == 0 and errors.count("\n") == 1 and "not journaled" in errors
          and str(journal) in errors, f"a disk full after the diameter: {status} {errors!r}")
    check(not journal.exists() or journal.read_bytes() == b"", "part of an entry was written")
    status, errors = run(binary, ["--journal", str(journal), "--resume"],
                         "2000\n\no" + "".join(reading + "\n" for reading in READINGS), work)
    lines = entries(journal)
    check(status == 0 and len(lines) == 1 and lines[0]["typed"]["readings"] == READINGS,
          f"resumed once the disk had room: {status} {errors} {lines}")


def strace_unlink_of(path, signal_name):
    """strace, sending the signal to the program as it removes the file at the path."""
    return ["strace", "-o", "/dev/null", "-P", str(path), "-e", "trace=unlink,unlinkat",
            "-e", f"inject=unlink,unlinkat:signal={signal_name}:when=1"]


def check_journaled_draft(binary, work):
    """A kill between the append and the draft's removal: --resume never appends it again."""
    journal = pathlib.Path(work) / "killed.jsonl"
    draft = pathlib.Path(work) / "killed.draft.json"
    run(binary, ["--journal", str(journal)], WORKED, work, traced=strace_unlink_of(draft, "KILL"))
    check(len(entries(journal)) == 1 and draft.exists(),
          f"the kill did not come between the append and the removal: {entries(journal)}")
    screens = pathlib.Path(work) / "killed-screens"
    status, errors = run(binary, ["--journal", str(journal), "--resume", "--screens",
                                  str(screens)], PRINTING, work)
    check(status == 0 and errors == "", f"--resume of a test journaled: {status} {errors}")
    first = sorted(screens.glob("*.txt"))[0].read_text(encoding="utf-8")
    check("RESUME DES CALCULS" in first, "--resume of a journaled test does not show its summary")
    lines = entries(journal)
    check([(line["kind"], line["test"]) for line in lines] == [("test", 1), ("clientRef", 1)],
          f"the journal after --resume: {[(line['kind'], line['test']) for line in lines]}")
    check(not draft.exists(), "the draft of a journaled test was kept")


def check_headless_stops(binary, work):
    """A signal in a headless run stops it where it next waits, as at the terminal."""
    for signal_name, expected in (("TERM", 143), ("HUP", 129), ("INT", 130)):
        journal = pathlib.Path(work) / f"stopped-{signal_name}.jsonl"
        draft = pathlib.Path(work) / f"stopped-{signal_name}.draft.json"
        record = pathlib.Path(work) / f"stopped-{signal_name}.json"
        status, errors = run(binary, ["--journal", str(journal), "--record", str(record)],
                             WORKED + "r" + "".join(r + "\n" for r in READINGS), work,
                             traced=strace_unlink_of(draft, signal_name))
        check(status == expected, f"SIG{signal_name}: status {status} {errors}")
        check(len(entries(journal)) == 1 and not draft.exists(),
              f"SIG{signal_name} left the journal {entries(journal)}, the draft {draft.exists()}")
        check(json.loads(record.read_text(encoding="utf-8"))["lambdaRatio"][4] == 110.645744,
              f"SIG{signal_name}: the record was not written at the stop")


def wait_for_lock_then_stop(process, what):
    """Until the process sleeps in flock, waiting for the lock held, then SIGTERM to it."""
    deadline = time.monotonic() + TIMEOUT
    while not waits_for_lock(process.pid):
        check(process.poll() is None, f"{what}: the run ended before it waited for the lock")
        check(time.monotonic() < deadline, f"{what}: the run never waited for the lock")
        time.sleep(0.01)
    process.send_signal(signal.SIGTERM)


def check_stops_waiting_for_the_lock(binary, work):
    """A stop while a run waits for the journal's lock, which another holds, ends it at once:
    nothing of its test is in the journal and all of it is in the draft. At the start of the
    run (--load, --resume) the signals keep their default action and end it; at its append,
    headless or at the terminal, it stops with 128 + the signal's number as at any other wait."""
    journal = pathlib.Path(work) / "locked.jsonl"
    draft = pathlib.Path(work) / "locked.draft.json"
    keys = pathlib.Path(work) / "locked-keys.txt"
    keys.write_text(WORKED, encoding="utf-8")
    status, errors = run(binary, ["--journal", str(journal)],
                         "200\n2000\n\no" + READINGS[0] + "\n", work)
    check(status == 0 and draft.exists(), f"the draft to resume: {status} {errors}")
    journal.touch()
    data = pathlib.Path(work) / "locked-data"
    shared = data / "couteau" / "journal.jsonl"
    shared.parent.mkdir(parents=True)
    shared.touch()
    before = journal.read_bytes()
    with journal.open("rb") as held, shared.open("rb") as held_shared:
        fcntl.flock(held, fcntl.LOCK_EX)
        fcntl.flock(held_shared, fcntl.LOCK_EX)
        for args, expected in ((["--load"], -signal.SIGTERM), (["--resume"], -signal.SIGTERM),
                               ([], 128 + signal.SIGTERM)):
            process = subprocess.Popen(
                [binary, "--keys", str(keys), "--date", DATE, "--journal", str(journal)] + args,
                stderr=subprocess.PIPE, text=True)
            wait_for_lock_then_stop(process, f"{args}")
            errors = process.communicate(timeout=TIMEOUT)[1]
            check(process.returncode == expected, f"{args}: status {process.returncode} {errors}")
            check(journal.read_bytes() == before, f"{args}: the journal was written")
            check(json.loads(draft.read_text(encoding="utf-8"))["typed"]["readings"] ==
                  (READINGS if not args else [READINGS[0]]), f"{args}: the draft was not kept")

        terminal = Terminal(binary, ["--printer", "txt:/dev/null"], data)
        type_mirror(terminal)
        for reading in READINGS:
            terminal.send(reading + "\r")
        terminal.wait_quiet(lambda: True, "the wait for the lock",
                            lambda: waits_for_lock(terminal.child.pid))
        terminal.child.kill(signal.SIGTERM)
        status, _ = terminal.ended()
        check(status == 128 + signal.SIGTERM, f"at the terminal: status {status}")
        check(shared.read_bytes() == b"", "at the terminal: the journal was written")
        kept = json.loads((data / "couteau" / "journal.draft.json").read_text(encoding="utf-8"))
        check(kept["typed"]["readings"] == READINGS, f"at the terminal: the draft {kept}")


def check_draft_synced(binary, work):
    """Each draft is synced to the disk before it is put in its place."""
    journal = pathlib.Path(work) / "synced.jsonl"
    trace = pathlib.Path(work) / "trace.txt"
    run(binary, ["--journal", str(journal)], "200\n2000\n\no10.15\n", work,
        traced=["strace", "-f", "-y", "-o", str(trace),
                "-e", "trace=openat,fsync,fdatasync,linkat"])
    synced = set()
    placed = 0
    for line in trace.read_text(encoding="utf-8").splitlines():
        call = line.split(None, 1)[1] if line[:1].isdigit() else line
        descriptor = call[call.find("(") + 1:].split("<", 1)[0]
        if call.startswith("openat(") and " = " in call:
            synced.discard(call.rsplit(" = ", 1)[1].split("<", 1)[0])
        elif call.startswith(("fsync(", "fdatasync(")) and call.rstrip().endswith("= 0"):
            synced.add(descriptor)
        elif call.startswith("linkat(") and "synced.draft.json" in call:
            # Named through its descriptor, or through /proc where the process may not.
            if '"/proc/self/fd/' in call:
                descriptor = call.split('"/proc/self/fd/', 1)[1].split('"', 1)[0]
            placed += 1
            check(descriptor in synced, f"a draft put in place unsynced: {call}")
    check(placed >= 4, f"{placed} drafts were put in place")


def check_odd_files(binary, work):
    """Files of the wrong kind are refused in one line before a byte of them is read."""
    fifo = pathlib.Path(work) / "fifo.jsonl"
    os.mkfifo(fifo)
    plot = pathlib.Path(work) / "plot.pdf"
    for args in (["history"], ["history", "--plot", str(plot)], ["analyse"],
                 ["--keys", "/dev/null", "--load"]):
        status, errors = run(binary, args + ["--journal", str(fifo)])
        check(status == 2 and errors.endswith(f"{fifo}: a pipe, not a regular file\n")
              and errors.count("\n") == 1, f"{args} on a pipe: {status} {errors!r}")

    journal = pathlib.Path(work) / "odd.jsonl"
    draft = pathlib.Path(work) / "odd.draft.json"
    status, _ = run(binary, ["--journal", str(journal)], WORKED, work)
    makers = [
        ("a folder", "a folder, not a regular file", draft.mkdir),
        ("a pipe", "a pipe, not a regular file", lambda: os.mkfifo(draft)),
        ("a link to /dev/zero", "a device, not a regular file",
         lambda: draft.symlink_to("/dev/zero")),
        ("200 MB", "larger than 16 MB, too large to be read",
         lambda: os.truncate(draft.open("wb").name, 200 << 20)),
    ]
    for name, message, make in makers:
        make()
        status, errors = run(binary, ["--journal", str(journal), "--resume"], "", work)
        check(status == 2 and errors == f"couteau: {draft}: {message}\n",
              f"a draft that is {name}: {status} {errors!r}")
        if draft.is_dir() and not draft.is_symlink():
            draft.rmdir()
        else:
            draft.unlink()

    # A line nested too deep is refused by the readers, and passed over by an append.
    nested = journal.read_text(encoding="utf-8").replace(
        '"format":1', '"format":' + "[" * 100000 + "]" * 100000)
    with journal.open("a", encoding="utf-8") as file:
        file.write(nested)
    status, errors = run(binary, ["history", "--journal", str(journal)])
    check(status == 2 and errors == f"couteau: {journal}:2: lists or objects nested deeper than "
          "16\n", f"history of a line nested too deep: {status} {errors!r}")
    status, errors = run(binary, ["--journal", str(journal)], WORKED, work)
    check(status == 0 and errors == "", f"an append after it: {status} {errors!r}")
    check(json.loads(journal.read_text(encoding="utf-8").splitlines()[2])["test"] == 2,
          "the append after a line nested too deep")


def check_pipe_test_files(binary, work):
    """A test file that is a named pipe no writer has opened is an empty file, told at once; the
    pipe of a process substitution, its writer there, is waited for in poll and read whole."""
    fifo = pathlib.Path(work) / "fifo.toml"
    os.mkfifo(fifo)
    journal = pathlib.Path(work) / "piped.jsonl"
    for command in ("analyse", "add"):
        status, errors = run(binary, [command, str(fifo), "--journal", str(journal)])
        check(status == 2 and errors == f"couteau {command}: {fifo}:1: key diameter: missing: "
              "the mirror's diameter\n", f"{command} of a pipe with no writer: {status} {errors!r}")
    check(not journal.exists(), "a pipe with no writer was added")

    worked = pathlib.Path(__file__).resolve().parents[2] / "examples" / "worked_example.toml"
    for command in ("analyse", "add"):
        reader, writer = os.pipe()
        process = subprocess.Popen([binary, command, f"/dev/fd/{reader}", "--journal",
                                    str(journal)], pass_fds=(reader,), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        os.close(reader)
        deadline = time.monotonic() + TIMEOUT
        while not polls_without_limit(process.pid):
            check(process.poll() is None and time.monotonic() < deadline,
                  f"{command} of a pipe never waited for its writer in poll")
            time.sleep(0.01)
        os.write(writer, worked.read_bytes())
        os.close(writer)
        out, errors = process.communicate(timeout=TIMEOUT)
        check(process.returncode == 0 and errors == "", f"{command} of a pipe: {errors}")
        check(command != "analyse" or "D 200 mm, R 2000 mm" in out, f"analyse of a pipe: {out}")
    check([line["test"] for line in entries(journal)] == [1], "the piped test was not added")


# Each option that writes a file, given the file: a command's, or the program's in a headless
# run.
OUTPUT_OPTIONS = [
    ("history --plot", lambda file: ["history", "--plot", file], None),
    ("analyse --pdf", lambda file: ["analyse", "1", "--pdf", file], None),
    ("simulate --png", lambda file: ["simulate", "star", "1", "--png", file], None),
    ("compare --svg", lambda file: ["compare", "1", "2", "--svg", file], None),
    ("export --output", lambda file: ["export", "1", "--output", file], None),
    ("--record", lambda file: ["--record", file], ""),
    ("--printer txt:", lambda file: ["--printer", "txt:" + file], ""),
    ("--printer", lambda file: ["--printer", file], ""),
]


def check_outputs_off_the_journal(binary, work):
    """No output is the journal, its draft or the user's journal, by whatever name it is given,
    there or not yet: each is refused in one line before anything is written."""
    folder = pathlib.Path(work) / "kept"
    folder.mkdir()
    journal = folder / "journal.jsonl"
    worked = str(EXAMPLES / "worked_example.toml")
    status, errors = run(binary, ["add", worked, worked, "--again", "--journal", str(journal)])
    check(status == 0, f"the journal of two tests: {status} {errors}")
    written = journal.read_bytes()
    (folder / "link.jsonl").symlink_to(journal.name)
    os.link(journal, folder / "hard.jsonl")
    data = folder / "data"
    env = dict(os.environ, XDG_DATA_HOME=str(data))
    kept = [(str(journal), "the journal"), (f"{folder}/./journal.jsonl", "the journal"),
            (f"{data}/../journal.jsonl", "the journal"),
            (str(folder / "link.jsonl"), "the journal"),
            (str(folder / "hard.jsonl"), "the journal"),
            (str(folder / "journal.draft.json"), "the journal's draft"),
            (str(data / "couteau" / "journal.jsonl"), "the journal"),
            (str(data / "couteau" / "journal.draft.json"), "the journal's draft")]
    data.mkdir()
    for name, option, keys in OUTPUT_OPTIONS:
        for file, what in kept:
            status, errors = run(binary, option(file) + ["--journal", str(journal)], keys,
                                 folder, env)
            check(status == 2 and errors.count("\n") == 1 and
                  errors.endswith(f"{file}: it is {what}\n"),
                  f"{name} {file}: {status} {errors!r}")
    check(journal.read_bytes() == written, "an output was written over the journal")
    check(sorted(path.name for path in folder.iterdir()) ==
          ["data", "hard.jsonl", "journal.jsonl", "keys.txt", "link.jsonl"] and
          not any(data.iterdir()), f"an output was made: {list(folder.iterdir())}")

    # A journal not there yet is kept by where it would be made.
    fresh = folder / "fresh.jsonl"
    for args, keys in ((["analyse", worked, "--pdf", str(fresh)], None),
                       (["--record", str(fresh)], "")):
        status, errors = run(binary, args + ["--journal", str(fresh)], keys, folder)
        check(status == 2 and errors.count("\n") == 1 and
              errors.endswith(f"{fresh}: it is the journal\n") and not fresh.exists(),
              f"{args} over a journal not there: {status} {errors!r}")


def check_no_journal_appended_to(binary, work):
    """A file that is not a journal, named as one, is refused in one line and left as it was:
    by `couteau add`, and by a run before its first key."""
    test_file = pathlib.Path(work) / "test.toml"
    test_file.write_bytes((EXAMPLES / "worked_example.toml").read_bytes())
    written = test_file.read_bytes()
    screens = pathlib.Path(work) / "refused-screens"
    for args, keys in ((["add", str(test_file)], None), (["--screens", str(screens)], WORKED),
                       ([], WORKED)):
        status, errors = run(binary, args + ["--journal", str(test_file)], keys, work)
        check(status == 2 and errors.count("\n") == 1 and f"{test_file}: not a journal" in errors,
              f"{args} to a test file: {status} {errors!r}")
    check(test_file.read_bytes() == written, "the test file was appended to")
    check(not screens.exists() and not (pathlib.Path(work) / "test.draft.json").exists(),
          "the run went on with a test file as its journal")


def main():
    mode, binary = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        if mode == "pty":
            check_killed_at_summary(binary, work)
            check_killed_in_the_readings(binary, work)
        elif mode == "files":
            check_two_runs_at_once(binary, work)
            check_cut_short_and_full(binary, work)
            check_unwritable(binary, work)
            check_history(binary, work)
            check_file_tests(binary, work)
            check_bad_inputs(binary, work)
            check_dates(binary, work)
            check_partial_drafts(binary, work)
            check_full_disk_draft(binary, work)
        elif mode == "stops":
            check_journaled_draft(binary, work)
            check_headless_stops(binary, work)
            check_stops_waiting_for_the_lock(binary, work)
            check_draft_synced(binary, work)
        else:
            check_odd_files(binary, work)
            check_pipe_test_files(binary, work)
            check_outputs_off_the_journal(binary, work)
            check_no_journal_appended_to(binary, work)


if __name__ == "__main__":
    main()
