#!/usr/bin/env python3
"""Runs couteau's commands beside the program: their outputs on paper, as text and rendered."""

import pathlib
import re
import subprocess
import sys
import tempfile
import zlib

POINTS_PER_MM = 72 / 25.4


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run(program, args):
    result = subprocess.run([program] + args, capture_output=True, timeout=60)
    return (result.returncode, result.stdout.decode("utf-8", "replace"),
            result.stderr.decode("utf-8", "replace"))


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")


def page_sizes(path):
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "999", str(path)], capture_output=True,
                          check=True).stdout.decode()
    return [(round(float(w) / POINTS_PER_MM), round(float(h) / POINTS_PER_MM))
            for w, h in re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)", info)]


def horizontal_segments(path):
    """Every straight piece 'x y m x2 y l' of the page streams, in PDF units."""
    data = path.read_bytes()
    lengths = []
    for stream in re.finditer(rb"stream\r?\n(.*?)endstream", data, re.S):
        try:
            content = zlib.decompress(stream.group(1)).decode("latin-1")
        except zlib.error:
            continue
        for x1, y1, x2, y2 in re.findall(
                r"([-\d.]+) ([-\d.]+) m ([-\d.]+) ([-\d.]+) l", content):
            if y1 == y2:
                lengths.append(abs(float(x2) - float(x1)))
    return lengths


def longest_dark_run(path, folder, dpi):
    """The longest horizontal run of dark pixels of page 1 rendered at dpi."""
    prefix = folder / "render"
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-f", "1", "-l", "1", str(path),
                    str(prefix)], check=True)
    pgm = next(folder.glob("render*.pgm")).read_bytes()
    fields = pgm.split(maxsplit=4)
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    longest = 0
    for row in range(height):
        line = pixels[row * width:(row + 1) * width]
        for run_ in re.findall(rb"[\x00-\x60]+", line):
            longest = max(longest, len(run_))
    return longest


def check_refused(program, args, folder, output):
    status, _, err = run(program, args)
    check(status == 2, f"{args}: status {status}")
    # One line, and for a command line that does not read the usual pointer to the help.
    lines = [line for line in err.strip().splitlines() if not line.startswith("Try ")]
    check(len(lines) == 1, f"{args}: not one line: {err!r}")
    check(not output.exists(), f"{args}: {output} left")
    check(not list(folder.glob("*.part*")), f"{args}: a part file left")


def mask(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        pdf = folder / "mask.pdf"
        status, out, err = run(program, ["mask", "--diameter", "200", "--pdf", str(pdf)])
        check(status == 0, f"mask: status {status}: {err}")
        # The program's default zones for 200 mm, on stdout and on the sheet.
        for radius in ["36.00", "66.00", "83.00", "100.00"]:
            check(radius in out, f"radius {radius} not on stdout: {out}")
        check(page_sizes(pdf) == [(297, 420)], f"200 mm not on one A3 page: {page_sizes(pdf)}")
        text = pdf_text(pdf)
        for words in ["Masque de Couder", "36 66 83 100", "0 - 36", "83 - 100", "100 mm"]:
            check(words in text, f"'{words}' not on the mask: {text}")
        # The scale bar, 100 mm in the document's own units and on the rendered page.
        bars = [length for length in horizontal_segments(pdf)
                if abs(length - 100 * POINTS_PER_MM) < 0.01]
        check(len(bars) == 1, f"no 100 mm bar: {sorted(horizontal_segments(pdf))[-5:]}")
        pixels = longest_dark_run(pdf, folder, 254)
        check(abs(pixels - 1000) <= 4, f"the bar renders {pixels} px at 10 px/mm")

        status, out, _ = run(program, ["mask", "--diameter", "150", "--zones", "5",
                                       "--pdf", str(pdf)])
        check(status == 0 and page_sizes(pdf) == [(210, 297)], "150 mm not on one A4 page")
        check("67.08" in out, f"equal areas: the 4th edge of 5 over 150 mm is 67.08: {out}")
        status, out, _ = run(program, ["mask", "--diameter", "400", "--radii", "100,150,200",
                                       "--pdf", str(pdf)])
        check(status == 0 and page_sizes(pdf) == [(210, 297)] * 6, "400 mm not on 6 A4 pages")
        check("Feuille 6/6" in pdf_text(pdf), "the pages are not numbered")

        pdf.unlink()
        for args in [["--diameter", "abc"], ["--diameter", "0"], ["--diameter", "200",
                     "--radii", "50,40"], ["--diameter", "200", "--radii", "50,2x"],
                     ["--diameter", "200", "--zones", "3", "--radii", "50,100"],
                     ["--diameter", "200", "--radii", "50,150"]]:
            check_refused(program, ["mask"] + args + ["--pdf", str(pdf)], folder, pdf)
        missing = folder / "no" / "mask.pdf"
        check_refused(program, ["mask", "--diameter", "200", "--pdf", str(missing)], folder,
                      missing)


if __name__ == "__main__":
    {"mask": mask}[sys.argv[1]](sys.argv[2])
    print("PASS")
