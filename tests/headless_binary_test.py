#!/usr/bin/env python3
"""Runs the couteau program itself headless: a whole run with every output, and refusals."""

import json
import pathlib
import subprocess
import sys
import tempfile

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


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run(program, args, stdin=None):
    result = subprocess.run([program] + args, input=stdin, capture_output=True, timeout=60)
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

    # The same keys from standard input.
    status, errors = run(program, ["--keys", "-", "--record", str(record)], KEYS.encode())
    check(status == 0, f"keys from standard input: exit status {status}: {errors}")
    check_record(record)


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
        (["--keys", "-", "--date", "31-12-2026"], "--date 31-12-2026"),
        (["--record", str(record)], "--record works only in a headless run"),
        (["--frobnicate"], "unknown option '--frobnicate'"),
    ]
    for args, message in cases:
        status, errors = run(program, args, b"")
        check(status == 2, f"{args}: exit status {status}")
        check(message in errors, f"{args}: message {errors!r}")
    check(not record.exists() and not screens.exists(), "a refused run wrote its outputs")


def main():
    mode, program = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="couteau-") as folder:
        {"whole-run": whole_run, "refusals": refusals}[mode](program, pathlib.Path(folder))
    print("ok")


if __name__ == "__main__":
    main()
