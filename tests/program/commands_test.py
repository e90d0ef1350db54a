#!/usr/bin/env python3
"""Runs couteau's commands beside the program: their outputs on paper, as text and rendered."""

import json
import math
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import tomllib
import zlib

from checks import check

POINTS_PER_MM = 72 / 25.4
EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def run(program, args, env=None):
    result = subprocess.run([program] + args, capture_output=True, timeout=60, env=env)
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


def check_a4_images(png, svg):
    """The page as a PNG of A4 at 150 dpi, and as SVG."""
    head = png.read_bytes()[:24]
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and
          (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")) ==
          (1240, 1754), "the PNG is not an A4 page at 150 dpi")
    check(svg.read_text(encoding="utf-8").lstrip().startswith("<?xml"), "the SVG")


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
        # A4, the home printer's paper: a 200 mm mirror takes two pages.
        check(page_sizes(pdf) == [(210, 297)] * 2, f"200 mm not on two A4 pages: {page_sizes(pdf)}")
        check("Papier : A4, 2 feuilles à assembler" in out, f"the paper: {out}")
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
        # The paper asked for: 200 mm fits one A3 page, and takes two of Letter.
        status, out, _ = run(program, ["mask", "--diameter", "200", "--paper", "a3",
                                       "--pdf", str(pdf)])
        check(status == 0 and page_sizes(pdf) == [(297, 420)], "200 mm not on one A3 page")
        check("Papier : A3, à imprimer à 100 %" in out, f"the A3 paper: {out}")
        check(abs(longest_dark_run(pdf, folder, 254) - 1000) <= 4, "the bar is not 100 mm on A3")
        status, out, _ = run(program, ["mask", "--diameter", "200", "--paper", "letter",
                                       "--pdf", str(pdf)])
        check(status == 0 and page_sizes(pdf) == [(216, 279)] * 2, "200 mm not on two Letter")
        check("Papier : Letter, 2 feuilles à assembler" in out, f"the Letter paper: {out}")

        pdf.unlink()
        for args in [["--diameter", "abc"], ["--diameter", "0"], ["--diameter", "200",
                     "--radii", "50,40"], ["--diameter", "200", "--radii", "50,2x"],
                     ["--diameter", "200", "--zones", "3", "--radii", "50,100"],
                     ["--diameter", "200", "--radii", "50,150"], ["--diameter", "1000000"],
                     ["--diameter", "0x96"], ["--diameter", "1e2"], ["--diameter", " 150"],
                     ["--diameter", "150", "--zones", "0x3"], ["--diameter", "150", "--zones", "+3"],
                     ["--diameter", "150", "--radii", "0x20,75"],
                     ["--diameter", "150", "--paper", "a5"],
                     ["--diameter", "3100", "--paper", "a3"]]:
            check_refused(program, ["mask"] + args + ["--pdf", str(pdf)], folder, pdf)
        missing = folder / "no" / "mask.pdf"
        check_refused(program, ["mask", "--diameter", "200", "--pdf", str(missing)], folder,
                      missing)


# Three tests of the worked example's mirror, the worked example first, then one of another.
JOURNAL_KEYS = ("200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n"
                "R10.16\n11.31\n12.76\n14.20\n10.18\n11.33\n12.78\n14.22\n"
                "R10.14\n11.29\n12.74\n14.18\n10.16\n11.31\n12.76\n14.20\n"
                "VabR250\n1500\n\no5\n5.5\n6\n6.6\n7.1\n5.02\n5.52\n6.02\n6.62\n7.12\n")

WORKED_EXAMPLE_REPORT = """Quatre paraboles (bulletin) : P4, Lambda/110.6, écart 5.06 nm
Front d'onde à la meilleure mise au point :
  crête à crête  1.08 nm   Lambda/520.3
  RMS            0.56 nm   Lambda/999.7
  Strehl         0.9998
Correction 100.1 % (constante de conique -1.001 ± 0.004)
Intervalles, de 2000 tests simulés d'après la dispersion commune des zones (4 degrés de liberté) :
{intervals}Séries seules : série 1 Lambda/110.6, série 2 Lambda/110.6
  plus grand écart entre séries 0.02 mm (zone 1)
Zones à la meilleure mise au point, contre la cible et sa tolérance (|Lb| <= p = 3.416 µm) :
  Zone   Hm (mm)   lue (mm)   attendue (mm)   tolérance (mm)   Lb (µm)   Lb f/p   hauteur (nm)
     1     18.00     0.1610          0.1620         ± 0.7591    -0.005   -0.001          1.130   dans
     2     51.00     1.3110          1.3009         ± 0.2679     0.128    0.037         -0.704   dans
     3     74.50     2.7610          2.7771         ± 0.1834    -0.300   -0.088         -0.075   dans
     4     91.50     4.2010          4.1905         ± 0.1493     0.239    0.070          0.440   dans
"""


def interval_lines(figures):
    """The report's lines of the intervals, from those of --json."""
    def line(name, value, key, decimals, unit, where):
        low95, high95 = where[key + "Interval95"]
        low68, high68 = where[key + "Interval68"]
        f = lambda v: f"{v:.{decimals}f}"
        return (f"  {name} {f(value)}{unit}, à 95 % entre {f(low95)} et {f(high95)}{unit}, "
                f"à 68 % entre {f(low68)} et {f(high68)}{unit}\n")
    w, c = figures["wavefront"], figures["correction"]
    return (line("RMS", w["rmsNm"], "rmsNm", 2, " nm", w) +
            line("crête à crête", w["peakToValleyNm"], "peakToValleyNm", 2, " nm", w) +
            line("Strehl", w["strehl"], "strehl", 4, "", w) +
            f"  Strehl d'au moins 0.8 : probabilité {100 * w['strehlAtLeast08Probability']:.1f} %\n" +
            line("constante de conique", c["conicConstant"], "conicConstant", 3, "", c) +
            line("correction", c["percent"], "percent", 1, " %", c))


def journal_of_tests(program, folder, env=None):
    keys = folder / "keys.txt"
    keys.write_text(JOURNAL_KEYS, encoding="utf-8")
    journal = folder / "journal.jsonl"
    status, _, err = run(program, ["--keys", str(keys), "--journal", str(journal),
                                   "--printer", "txt:" + str(folder / "paper.txt")], env)
    check(status == 0, f"the tests were not typed: {err}")
    return journal


def dark_pixels(path, folder):
    subprocess.run(["pdftoppm", "-r", "30", "-gray", str(path), str(folder / "page")],
                   check=True)
    pgm = next(folder.glob("page*.pgm")).read_bytes()
    return sum(1 for byte in pgm.split(maxsplit=4)[4] if byte < 128)


def analyse(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)
        base = ["analyse", "--journal", str(journal)]

        status, out, err = run(program, base + ["1"])
        check(status == 0, f"analyse 1: {status} {err}")
        lines = out.splitlines(keepends=True)
        check(lines[0] == "Verdict : terminé, Strehl d'au moins 0.8 à 100.0 % de probabilité\n",
              f"verdict: {lines[0]!r}")
        check(lines[1].startswith("Test 1 du ") and
              lines[1].endswith(" -- miroir D 200 mm, R 2000 mm, f/5.00, 4 zones\n"),
              f"heading: {lines[1]!r}")
        _, figures_out, _ = run(program, base + ["1", "--json"])
        intervals = interval_lines(json.loads(figures_out))
        check("".join(lines[2:]) == WORKED_EXAMPLE_REPORT.format(intervals=intervals),
              f"report:\n{out}")
        _, again, _ = run(program, base + ["1"])
        check(again == out, "the same test gives other intervals")

        status, out, _ = run(program, base)
        check(status == 0 and out.splitlines()[1].startswith("Test 4 du ") and "D 250 mm" in out,
              f"no number: not the last test:\n{out}")

        status, out, _ = run(program, base + ["1", "--json", "--obstruction", "50",
                                              "--wavelength", "632.8"])
        check(status == 0, "analyse --json")
        figures = json.loads(out)
        check(abs(figures["wavefront"]["rmsNmAsRead"] - 1.341487) < 1e-5, f"rms: {figures}")
        wavefront = figures["wavefront"]
        check(abs(wavefront["rmsLambdaRatio"] - 632.8 / wavefront["rmsNm"]) < 0.01, "λ/rms")
        check(abs(figures["annulus"]["rmsNmAsRead"] - 1.345898) < 1e-5, "annulus rms")
        check(abs(figures["correction"]["conicConstant"] + 1.0005361) < 1e-6, "conic")
        check(figures["bulletin"]["bestParabola"] == 4, "best parabola")
        check(figures["tests"][0]["readings1Mm"] == [10.15, 11.3, 12.75, 14.19], "inputs")
        check(figures["options"] == {"wavelengthNm": 632.8, "obstructionMm": 50.0,
                                     "source": "fixed", "median": False, "dropOutliers": False},
              f"options: {figures['options']}")

        status, out, _ = run(program, base + ["1", "2", "3", "--source", "moving"])
        check(status == 0 and out.splitlines()[1].startswith("Moyenne des tests 1, 2 et 3 -- "), out)
        check("Lectures : source mobile\n" in out, "the moving source is not told")
        check("     1     18.00        10.1600       0.0141                 0.0058" in out,
              f"zone 1 of the average, readings as read:\n{out}")

        pdf, png, svg = folder / "a.pdf", folder / "a.png", folder / "a.svg"
        status, _, err = run(program, base + ["1", "2", "3", "--pdf", str(pdf), "--png",
                                              str(png), "--svg", str(svg)])
        check(status == 0, f"plots: {err}")
        check(page_sizes(pdf) == [(210, 297)], f"the figure is not one A4 page: {page_sizes(pdf)}")
        text = pdf_text(pdf)
        for words in ["Moyenne des tests 1, 2 et 3", "RMS", "Lambda/482.9",
                      "Front d'onde sur tout le diamètre", "meilleure mise au point",
                      "bulletin : profil moins sa parabole de référence",
                      "Aberrations transversales",
                      "H1", "H4", "+p", "-p", "rayon (mm)", "écart type des lectures",
                      "intervalle à 95 %", "Lectures contre la cible et sa bande de tolérance",
                      "bords de la bande de tolérance"]:
            check(words in text, f"'{words}' not on the figure:\n{text}")
        check(dark_pixels(pdf, folder) > 2000, "the figure renders nearly blank")
        check_a4_images(png, svg)

        # A sphere, every reading the same, typed as the first test of a mirror.
        keys = folder / "sphere.txt"
        keys.write_text("200\n2000\n\no" + "7.5\n" * 8, encoding="utf-8")
        spheres = folder / "spheres.jsonl"
        status, _, err = run(program, ["--keys", str(keys), "--journal", str(spheres)])
        check(status == 0, f"the sphere was not typed: {err}")
        status, out, err = run(program, ["analyse", "--journal", str(spheres)])
        check(status == 0, f"analyse of a sphere: {status} {err}")
        check("Correction 0.0 % (constante de conique 0.000 ± 0.000)\n" in out,
              f"a sphere's correction:\n{out}")

        out_pdf = folder / "b.pdf"
        for args in [["1", "4"], ["9"], ["x"], ["1", "--wavelength", "green"],
                     ["1", "--source", "sideways"], ["1", "--obstruction", "200"],
                     ["1", "--obstruction", "-3"], ["1", "--obstruction", "0x10"],
                     ["1", "--wavelength", "5.6e2"], ["1", "--obstruction", "inf"],
                     ["0x1"], [" 1"], ["+1"], ["1", "2", "1"], ["1", "--strehl", "0"],
                     ["1", "--strehl", "1"], ["1", "--strehl", "-0.5"], ["1", "--strehl", "1.2"],
                     ["1", "--strehl", "high"]]:
            check_refused(program, base + args + ["--pdf", str(out_pdf)], folder, out_pdf)
        _, _, err = run(program, base + ["1", "--strehl", "1"])
        check(err == "couteau analyse: --strehl 1: between 0 and 1, neither included\n",
              f"the Strehl's range is not said: {err!r}")
        # The worked example, of a Strehl of 0.9998, is not finished for 0.99999.
        status, out, _ = run(program, base + ["1", "--strehl", "0.99999", "--json"])
        verdict = json.loads(out)["verdict"]
        check(status == 0 and verdict["strehlTarget"] == 0.99999 and verdict["state"] != "finished",
              f"the Strehl asked: {verdict}")
        _, _, err = run(program, base + ["1", "--wavelength", "0.00001"])
        check(err == "couteau analyse: --wavelength 0.00001: from 200 to 2000 nm\n",
              f"the wavelength's range is not said: {err!r}")
        # A test named twice would be averaged with itself.
        _, _, err = run(program, base + ["1", "2", "1"])
        check(err == "couteau analyse: test 1 is named twice: each test is averaged once\n",
              f"the repeated test is not named: {err!r}")
        missing = folder / "no" / "b.pdf"
        check_refused(program, base + ["1", "--pdf", str(missing)], folder, missing)
        check_refused(program, ["analyse", "--journal", str(folder / "none.jsonl"), "--pdf",
                                str(out_pdf)], folder, out_pdf)
        file_and_screens(program, folder, journal)
        slips(program, folder)


# The worked example typed with two slips in its second series: an Enter alone in zone 2, which
# reads 0, and zone 3 a turn of the micrometer too far.
SLIPPED_KEYS = "200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n\n13.77\n14.21\n"


def slips(program, folder):
    keys = folder / "slips.txt"
    keys.write_text(SLIPPED_KEYS, encoding="utf-8")
    journal = folder / "slips.jsonl"
    status, _, err = run(program, ["--keys", str(keys), "--journal", str(journal)])
    check(status == 0, f"the slips were not typed: {err}")
    base = ["analyse", "--journal", str(journal)]
    status, out, err = run(program, base)
    check(status == 0, f"analyse of the slips: {err}")
    for line in ["Attention : zone 2, série 2 lue 0, souvent un Entrée tapé après « o » à la "
                 "validation",
                 "Lectures suspectes, gardées dans les figures (--median ou --drop-outliers les "
                 "écartent) :",
                 "  zone 3, série 2 : 13.770 mm, à 1.020 mm de l'autre lecture de la zone (limite "
                 "0.100 mm), la plus loin des deux de la conique des autres zones"]:
        check(line + "\n" in out, f"'{line}' not in the report:\n{out}")
    _, out, _ = run(program, base + ["--json"])
    flagged = [(o["zone"], o["series"], o["readingMm"]) for o in json.loads(out)["outliers"]]
    check(flagged == [(2, 2, 0.0), (3, 2, 13.77)], f"outliers: {flagged}")
    # Left out, the figures are those of the readings that remain, worked out here.
    _, out, _ = run(program, base + ["--json", "--drop-outliers"])
    figures = json.loads(out)
    nan = float("nan")
    test = {"diameter": 200.0, "radius": 2000.0, "source": "fixed", "target": -1.0, "sense": 1,
            "readings": [[10.15, 11.30, 12.75, 14.19], [10.17, nan, nan, 14.21]],
            "form": "edges", "edges": [0.0, 36.0, 66.0, 83.0, 100.0],
            "radii": [18.0, 51.0, 74.5, 91.5]}
    k, _ = fitted_conic(test)
    check(abs(figures["correction"]["conicConstant"] - k) < 1e-7,
          f"dropped: conic {figures['correction']['conicConstant']} against {k}")
    rms = wavefront_rms(test)
    check(abs(figures["wavefront"]["rmsNmAsRead"] - rms) < 1e-3 * rms,
          f"dropped: RMS against {rms}")
    check([o["dropped"] for o in figures["outliers"]] == [True, True], "not dropped")


# The optics of a test file worked out here, apart from the program: the target's readings
# traced with vectors, the conic fitted by Gauss-Newton, the wavefront integrated by a fine
# midpoint rule.
def sag(h, r, k):
    return h * h / (r * (1 + math.sqrt(1 - (1 + k) * h * h / r / r)))


def traced(h, r, k, source):
    z = sag(h, r, k)
    zp = h / (r - (1 + k) * z)
    if source == "moving":
        return z + h / zp - r
    length = math.hypot(h, z - r)
    dx, dz = h / length, (z - r) / length
    norm = math.hypot(zp, 1)
    nx, nz = -zp / norm, 1 / norm
    dot = dx * nx + dz * nz
    rx, rz = dx - 2 * dot * nx, dz - 2 * dot * nz
    return z - h / rx * rz - r


def test_file(path):
    data = tomllib.loads(path.read_text(encoding="utf-8"))
    scale = 25.4 if data.get("units") == "in" else 1
    test = {"diameter": data["diameter"] * scale, "radius": data["radius"] * scale,
            "source": data.get("source", "fixed"), "target": data.get("target", -1.0),
            "sense": -1 if data.get("gauge") == "inward" else 1,
            "readings": [[v * scale for v in row] for row in data["readings"]]}
    if "edges" in data:
        edges = [e * scale for e in data["edges"]]
        test["form"], test["edges"] = "edges", edges
        test["radii"] = [(a + b) / 2 for a, b in zip(edges, edges[1:])]
    elif "radii" in data:
        test["form"], test["radii"] = "radii", [h * scale for h in data["radii"]]
    else:
        test["form"] = "slits"
        test["radii"] = [(a + b) / 2 * scale for a, b in data["slits"]]
    return test


def fitted_conic(test):
    points = [(h, row[z] * test["sense"]) for row in test["readings"]
              for z, h in enumerate(test["radii"]) if not math.isnan(row[z])]
    r, source = test["radius"], test["source"]
    c, k = 0.0, -1.0
    for _ in range(30):
        rows = [(1.0, (traced(h, r, k + 1e-6, source) - traced(h, r, k - 1e-6, source)) / 2e-6,
                 y - c - traced(h, r, k, source)) for h, y in points]
        a = sum(j0 * j0 for j0, _, _ in rows)
        b = sum(j0 * j1 for j0, j1, _ in rows)
        d = sum(j1 * j1 for _, j1, _ in rows)
        g0 = sum(j0 * e for j0, _, e in rows)
        g1 = sum(j1 * e for _, j1, e in rows)
        det = a * d - b * b
        c, k = c + (d * g0 - b * g1) / det, k + (a * g1 - b * g0) / det
    squares = sum((y - c - traced(h, r, k, source)) ** 2 for h, y in points)
    return k, math.sqrt(squares / (len(points) - 2) * a / det)


def wavefront_rms(test, inner=0.0, steps=100000):
    r, radii = test["radius"], test["radii"]
    doubling = 2 if test["source"] == "moving" else 1
    means = []
    for z, h in enumerate(radii):
        read = [row[z] * test["sense"] for row in test["readings"] if not math.isnan(row[z])]
        means.append(sum(read) / len(read) - traced(h, r, test["target"], test["source"]))
    slopes = [-1e6 * doubling * x * h / r / r for x, h in zip(means, radii)]
    focus = [-1e6 * doubling * h / r / r for h in radii]
    if test["form"] == "edges":
        start, end = test["edges"][0], test["edges"][-1]

        def slope_at(rho, values):
            for z, outer in enumerate(test["edges"][1:]):
                if rho <= outer:
                    return values[z]
            return values[-1]
    else:
        start, end = 0.0, test["diameter"] / 2
        knots = [0.0] + radii

        def slope_at(rho, values):
            line = [0.0] + values
            z = max(i for i in range(len(knots) - 1) if knots[i] <= rho or i == 0)
            z = min(z, len(knots) - 2)
            return line[z] + (line[z + 1] - line[z]) * (rho - knots[z]) / (knots[z + 1] - knots[z])
    width = (end - start) / steps
    w = f = 0.0
    samples = []
    for i in range(steps):
        rho = start + (i + 0.5) * width
        w += slope_at(rho - width / 2, slopes) * width / 2 + slope_at(rho, slopes) * width / 2
        f += slope_at(rho - width / 2, focus) * width / 2 + slope_at(rho, focus) * width / 2
        if rho >= inner:
            samples.append((rho, w, f))
    area = sum(rho for rho, _, _ in samples)
    mw = sum(rho * wv for rho, wv, _ in samples) / area
    mf = sum(rho * fv for rho, _, fv in samples) / area
    d = (sum(rho * (wv - mw) * (fv - mf) for rho, wv, fv in samples) /
         sum(rho * (fv - mf) ** 2 for rho, _, fv in samples))
    return math.sqrt(sum(rho * (wv - mw - d * (fv - mf)) ** 2 for rho, wv, fv in samples) / area)


# Each example's readings were traced from a conic of known constant, then rounded as a gauge
# reads them: its figures are those worked out here, and its conic that one.
EXAMPLE_CONICS = {"worked_example.toml": None, "pin_test.toml": -0.93,
                  "moving_source_inches.toml": -1.05, "hyperboloid.toml": -1.07}


def examples(program):
    # The published sets are clean: no warning of a slip or of a mistaken setting.
    for path in sorted(EXAMPLES.glob("*.toml")):
        status, out, err = run(program, ["analyse", str(path), "--json"])
        check(status == 0 and json.loads(out)["warnings"] == [],
              f"{path.name}: {status} {err} {out[-400:]}")
        status, out, err = run(program, ["analyse", str(path)])
        check(status == 0 and not any(line.startswith(("Attention", "Warning"))
                                      for line in out.splitlines()), f"{path.name}:\n{out}")
    for name, conic in EXAMPLE_CONICS.items():
        path = EXAMPLES / name
        status, out, err = run(program, ["analyse", str(path), "--json"])
        check(status == 0, f"{name}: {status} {err}")
        figures = json.loads(out)
        test = test_file(path)
        k, error = fitted_conic(test)
        check(abs(figures["correction"]["conicConstant"] - k) < 1e-7,
              f"{name}: conic {figures['correction']['conicConstant']} against {k}")
        check(abs(figures["correction"]["standardError"] - error) < 1e-7, f"{name}: error")
        if conic is not None:
            check(abs(k - conic) < 0.005, f"{name}: the conic {k} is not the mirror's {conic}")
        rms = wavefront_rms(test)
        check(abs(figures["wavefront"]["rmsNmAsRead"] - rms) < 1e-3 * rms,
              f"{name}: RMS {figures['wavefront']['rmsNmAsRead']} against {rms}")
        if figures["annulus"] is not None:
            inner = figures["annulus"]["innerRadiusMm"]
            annulus = wavefront_rms(test, inner)
            check(abs(figures["annulus"]["rmsNmAsRead"] - annulus) < 1e-3 * annulus,
                  f"{name}: annulus RMS {figures['annulus']['rmsNmAsRead']} against {annulus}")
        # Each zone's band: the reading within which its aberration stays inside
        # p = 1.22 lambda f/D, 2 R p / h, half of it for a moving source.
        rho = 1.22 * 0.56 * test["radius"] / 2 / test["diameter"]
        doubling = 2 if test["source"] == "moving" else 1
        for zone, h in zip(figures["zones"], test["radii"]):
            band = 2 * test["radius"] * rho / 1000 / (doubling * h)
            check(abs(zone["toleranceMm"] - band) < 1e-12 * band, f"{name}: band at {h}")
            check(abs(zone["expectedMm"] - traced(h, test["radius"], test["target"],
                                                  test["source"])) < 1e-9, f"{name}: expected")
            check(zone["withinTolerance"] == (abs(zone["readingMm"] - zone["expectedMm"]) <= band),
                  f"{name}: inside the band at {h}")
        status, out, _ = run(program, ["analyse", str(path), "--csv"])
        rows = out.splitlines()
        check(status == 0 and len(rows) == len(test["radii"]) + 1 and
              rows[0].startswith("radius_mm,reading_1_mm,"), f"{name}: CSV\n{out}")


def relative_difference(a, b):
    """The largest relative difference between two JSON values' numbers."""
    if isinstance(a, dict):
        return max([relative_difference(a[key], b[key]) for key in a] or [0])
    if isinstance(a, list):
        return max([relative_difference(x, y) for x, y in zip(a, b)] or [0])
    if isinstance(a, (int, float)) and not isinstance(a, bool):
        return abs(a - b) / max(abs(a), abs(b), 1e-300)
    return 0 if a == b else math.inf


# The worked example typed at the screens and written as a test file gives the same figures.
def file_and_screens(program, folder, journal):
    base = ["analyse", "--journal", str(journal)]
    worked = str(EXAMPLES / "worked_example.toml")
    _, screens, _ = run(program, base + ["1"])
    status, from_file, err = run(program, ["analyse", worked])
    check(status == 0, f"the worked example's file: {err}")
    # All but the heading, which names the test: the verdict, then the figures.
    screens_lines = screens.split("\n")
    file_lines = from_file.split("\n")
    check(screens_lines[0] == file_lines[0] and screens_lines[2:] == file_lines[2:],
          f"the screens' test:\n{screens}\nits file:\n{from_file}")
    for options in [[], ["--obstruction", "50", "--wavelength", "632.8"]]:
        _, screens, _ = run(program, base + ["1", "--json"] + options)
        _, from_file, _ = run(program, ["analyse", worked, "--json"] + options)
        a, b = json.loads(screens), json.loads(from_file)
        for key in ["bulletin", "wavefront", "annulus", "correction", "seriesAlone", "zones"]:
            check(relative_difference(a[key], b[key]) <= 1e-4, f"{key}: {a[key]} {b[key]}")

    status, out, err = run(program, base + ["1", worked])
    check(status == 0 and out.splitlines()[1].startswith(f"Moyenne des tests 1 et {worked} -- "), f"{out}{err}")

    bad = folder / "bad.toml"
    bad.write_text("diameter = 200\nradius = 2000\nedges = [0, 50, 100]\n"
                   "readings = [[1, 2], [3]]\n", encoding="utf-8")
    status, _, err = run(program, ["analyse", str(bad)])
    check(status == 2 and err == f"couteau analyse: {bad}:4: key readings: series 2 has 1 "
          "reading, not 2 (one per zone)\n", f"a bad file: {status} {err!r}")
    out_pdf = folder / "c.pdf"
    for args in [[str(bad)], [worked, "--json", "--csv"], [worked, "--source", "moving"],
                 [str(folder / "none.toml")], [worked, "--median", "--obstruction", "300"],
                 [worked, str(EXAMPLES / "pin_test.toml")]]:
        check_refused(program, ["analyse"] + args + ["--pdf", str(out_pdf)], folder, out_pdf)


def history(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)
        base = ["history", "--journal", str(journal)]
        plot = folder / "history.pdf"
        status, out, err = run(program, base + ["--mirror", "200/2000", "--plot", str(plot)])
        check(status == 0, f"history --plot: {err}")
        check(len(out.splitlines()) == 4, f"the table lists the mirror's three tests:\n{out}")
        check(page_sizes(plot) == [(297, 210)], f"not one A4 landscape page: {page_sizes(plot)}")
        text = pdf_text(plot)
        for words in ["Historique du miroir D 200 mm, R 2000 mm", "Précision du bulletin",
                      "Écart moyen (RMS) du front d'onde", "Correction : 100 % est la parabole",
                      "(2000 tirages)", "λ/x, échelle log."]:
            check(words in text, f"'{words}' not on the plot:\n{text}")
        check(dark_pixels(plot, folder) > 1000, "the plot renders nearly blank")

        status, _, _ = run(program, base + ["--plot", str(plot)])
        check(status == 0 and "D 250 mm, R 1500 mm" in pdf_text(plot),
              "without --mirror the plot is not of the last test's mirror")
        png = folder / "history.png"
        status, _, _ = run(program, base + ["--plot", str(png)])
        check(status == 0 and png.read_bytes()[:4] == b"\x89PNG", "a .png name gives no PNG")

        for args, output in [(["--mirror", "201/2000"], folder / "none.pdf"),
                             ([], folder / "no" / "history.pdf")]:
            check_refused(program, base + args + ["--plot", str(output)], folder, output)


# The worked example read four times over, and the same with one reading a turn of the
# micrometer, 0.3 mm, too far: its third zone read 13.07 in the fourth series.
def with_series(folder, file, rows):
    worked = (EXAMPLES / "worked_example.toml").read_text(encoding="utf-8")
    readings = "readings = [\n" + "".join(f"  {row},\n" for row in rows) + "]"
    path = folder / file
    path.write_text(re.sub(r"readings = \[.*?\n\]", readings, worked, flags=re.S),
                    encoding="utf-8")
    return str(path)


FIRST_SERIES, SECOND_SERIES = [10.15, 11.30, 12.75, 14.19], [10.17, 11.32, 12.77, 14.21]
BLUNDERED_KEYS = "200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n13.07\n14.21\n"


# --median and --drop-outliers take a test's readings alike in every command that analyses it.
def readings(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        clean = with_series(folder, "clean.toml", [FIRST_SERIES, SECOND_SERIES] * 2)
        blundered = with_series(folder, "blunder.toml", [FIRST_SERIES, SECOND_SERIES,
                                                         FIRST_SERIES, SECOND_SERIES[:2] +
                                                         [13.07, SECOND_SERIES[3]]])
        worked = str(EXAMPLES / "worked_example.toml")

        def strehl_change(second, options):
            status, out, err = run(program, ["compare", worked, second, "--json"] + options)
            check(status == 0, f"compare {second} {options}: {err}")
            return json.loads(out)["changes"]["strehl"]["change"]
        kept = strehl_change(blundered, [])
        read_well = strehl_change(clean, [])
        check(abs(kept - read_well) > 1e-4, f"the blunder changes nothing: {kept} {read_well}")
        # Zone 3 of series 1 to 4 reads 12.75, 12.77, 12.75, 13.07: the mean of the others is
        # within 0.007 mm of the clean one, their median the clean one itself.
        dropped = strehl_change(blundered, ["--drop-outliers"])
        check(abs(dropped - read_well) < 0.1 * abs(kept - read_well),
              f"dropped: Strehl change {dropped}, clean {read_well}, kept {kept}")
        median = strehl_change(blundered, ["--median"])
        check(abs(median - read_well) < 1e-9, f"median: {median} against {read_well}")

        def simulated_strehl(test, options):
            status, out, err = run(program, ["simulate", "star", test, "--json"] + options)
            check(status == 0, f"simulate star {test} {options}: {err}")
            return json.loads(out)["strehl"]
        kept = simulated_strehl(blundered, [])
        read_well = simulated_strehl(clean, [])
        dropped = simulated_strehl(blundered, ["--drop-outliers"])
        check(abs(dropped - read_well) < 0.1 * abs(kept - read_well),
              f"simulate: Strehl {dropped}, clean {read_well}, kept {kept}")
        check(abs(simulated_strehl(blundered, ["--median"]) - read_well) < 1e-9,
              "simulate --median: not the clean Strehl")

        # The same blunder typed at the screens: the history's precision is analyse's.
        keys = folder / "keys.txt"
        keys.write_text(BLUNDERED_KEYS, encoding="utf-8")
        journal = str(folder / "journal.jsonl")
        status, _, err = run(program, ["--keys", str(keys), "--journal", journal])
        check(status == 0, f"the blunder was not typed: {err}")
        base = ["history", "--journal", journal]
        _, out, _ = run(program, base + ["--json"])
        as_recorded = json.loads(out)[0]["precision"]
        for options in [["--drop-outliers"], ["--median"], ["--median", "--drop-outliers"]]:
            status, out, err = run(program, ["analyse", "--journal", journal, "--json"] + options)
            check(status == 0, f"analyse {options}: {err}")
            ratio = json.loads(out)["bulletin"]["lambdaRatio"]
            status, out, err = run(program, base + ["--json"] + options)
            check(status == 0, f"history --json {options}: {err}")
            precision = json.loads(out)[0]["precision"]
            check(precision.startswith("Lambda/") and
                  abs(float(precision[len("Lambda/"):]) - ratio) <= 0.05,
                  f"{options}: {precision} against {ratio}")
            if "--drop-outliers" in options:
                check(precision != as_recorded, f"{options}: the blunder is kept: {precision}")
            _, out, _ = run(program, base + options)
            check(re.search(rf" {re.escape(precision)}( |$)", out, re.M) is not None,
                  f"the table {options}:\n{out}")
            _, out, _ = run(program, base + ["--csv"] + options)
            row = out.splitlines()[1].split(",")
            check(relative_difference(float(row[10]), ratio) < 1e-6, f"the CSV {options}: {row}")
            plot = folder / "history.svg"
            status, _, err = run(program, base + ["--plot", str(plot)] + options)
            check(status == 0 and plot.stat().st_size > 0, f"history --plot {options}: {err}")


def slip_file(path, date, slip=0.3):
    """A 200 mm f/5 paraboloid read in ten zones, four series, each reading a few µm off its
    zone's; but zone 7 of series 3, read `slip` mm too far."""
    rows = []
    for s in range(4):
        row = []
        for z in range(10):
            h = 10 * z + 5
            offset = ((z * 7 + s * 5 + z * s * 3) % 13 - 6) / 1000
            row.append(round(10 + h * h / 2000 + offset, 3) + (slip if (z, s) == (6, 2) else 0))
        rows.append(", ".join(f"{reading:.3f}" for reading in row))
    path.write_text(f"diameter = 200.0\nradius = 2000.0\ndate = {date}\n"
                    f"edges = [{', '.join(str(10 * i) for i in range(11))}]\n"
                    "readings = [\n" + "".join(f"  [{row}],\n" for row in rows) + "]\n",
                    encoding="utf-8")
    return str(path)


# A test whose reading was read 0.3 mm too far, marked on its line in the history and in the
# comparison and counted in their CSV and JSON, as its figures take its readings: the same
# test read right, or amended to leave that reading out, unmarked.
def flagged(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = str(folder / "journal.jsonl")
        base = ["--journal", journal]

        def ran(args, env=None):
            status, out, err = run(program, args + base, env)
            check(status == 0, f"{args}: status {status}: {err}")
            return out
        slip = slip_file(folder / "slip.toml", "2026-12-05T21:00:00")
        right = slip_file(folder / "right.toml", "2026-12-06T21:00:00", slip=0)
        check(ran(["add", slip, right, slip, "--again"]) == "1\n2\n3\n", "the tests were not added")
        ran(["amend", "3", "--drop", "7:3"])

        for options, mark, dropped in [([], "[1 lecture suspecte]", 0),
                                       (["--median"], "[1 lecture suspecte]", 0),
                                       (["--drop-outliers"], "[1 lecture suspecte écartée]", 1)]:
            table = ran(["history"] + options).splitlines()
            check(len(table) == 4 and table[1].endswith("  -1  " + mark) and
                  "  [" not in table[2] and table[3].endswith("  -1  [lectures écartées]"),
                  f"history {options}:\n" + "\n".join(table))
            rows = ran(["history", "--csv"] + options).splitlines()
            check(rows[0].endswith(",reference,outliers,outliers_dropped,rms_nm,strehl,"
                                   "correction_percent") and
                  [row.split(",")[-5:-3] for row in rows[1:]] ==
                  [["1", str(dropped)], ["0", "0"], ["0", "0"]], f"history --csv {options}: {rows}")
            entries = json.loads(ran(["history", "--json"] + options))
            check([(entry["outliers"], entry["outliersDropped"]) for entry in entries] ==
                  [(1, dropped), (0, 0), (0, 0)], f"history --json {options}")

            report = ran(["compare", "2", "1"] + options).splitlines()
            check(report[2].endswith(", 10 zones") and report[3].endswith(", 10 zones  " + mark),
                  f"compare {options}:\n" + "\n".join(report[:4]))
            check("  [" not in ran(["compare", "2", "3"] + options).splitlines()[3],
                  f"compare {options}: the reading amend left out is flagged")
            tests = json.loads(ran(["compare", "2", "1", "--json"] + options))["tests"]
            check([(test["outliers"], test["outliersDropped"]) for test in tests] ==
                  [(0, 0), (1, dropped)], f"compare --json {options}: {tests}")

        english = {name: value for name, value in os.environ.items()
                   if name not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
        english["LANGUAGE"] = "en"
        check(ran(["history"], english).splitlines()[1].endswith("  [1 suspect reading]") and
              ran(["compare", "2", "1", "--drop-outliers"], english).splitlines()[3].endswith(
                  "  [1 suspect reading left out]"), "the marks in English")


def pin_file(path, surface_conic, date, offset=0.0, pins=40):
    """A 200 mm f/5 mirror of the conic given, read by a fixed source at pins, traced here."""
    radii = [99 * (i + 0.5) / pins for i in range(pins)]
    row = ", ".join(f"{offset + traced(h, 2000, surface_conic, 'fixed'):.12f}" for h in radii)
    path.write_text(f"diameter = 200.0\nradius = 2000.0\ndate = {date}\n"
                    f"radii = [{', '.join(f'{h:.6f}' for h in radii)}]\n"
                    f"readings = [[{row}], [{row}]]\n", encoding="utf-8")
    return radii


def sphere_against_paraboloid(steps=20000):
    """The sphere's wavefront 2 (z_sphere - z_paraboloid) of R 2000 mm against its best
    a + b r² over the 100 mm of radius, area-weighted: the function and its RMS."""
    def raw(r):
        return 2e6 * (sag(r, 2000, 0) - sag(r, 2000, -1))
    samples = [100 * (k + 0.5) / steps for k in range(steps)]
    s = sum(samples)
    su = sum(r ** 3 for r in samples)
    suu = sum(r ** 5 for r in samples)
    sw = sum(r * raw(r) for r in samples)
    suw = sum(r ** 3 * raw(r) for r in samples)
    b = (s * suw - su * sw) / (s * suu - su * su)
    a = (sw - b * su) / s

    def residual(r):
        return raw(r) - a - b * r * r
    return residual, math.sqrt(sum(r * residual(r) ** 2 for r in samples) / s)


def compare(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)
        base = ["compare", "--journal", str(journal)]

        # Test 2 reads test 1 plus 0.01 mm everywhere: the knife's zero moved, nothing else.
        status, out, err = run(program, base + ["1", "2", "--json"])
        check(status == 0, f"compare 1 2: {status} {err}")
        figures = json.loads(out)
        difference = figures["difference"]
        check(difference["rmsNm"] < 1e-6 and difference["peakToValleyNm"] < 1e-6,
              f"a shifted test differs: {difference}")
        check(len(difference["zones"]) == 4 and
              all(abs(zone["heightNm"]) < 1e-6 for zone in difference["zones"]),
              f"the zones differ: {difference['zones']}")
        for key in ["rmsNm", "peakToValleyNm", "strehl", "conicConstant"]:
            check(abs(figures["changes"][key]["change"]) < 1e-6, f"{key} changed: {figures}")
            low, high = figures["changes"][key]["changeInterval95"]
            check(low <= 0 <= high and low < high, f"{key}: no change outside [{low}, {high}]")
        check(0 <= figures["daysBetween"] < 0.01, f"typed in one run: {figures['daysBetween']}")
        check([test["number"] for test in figures["tests"]] == [1, 2], "the tests' numbers")
        # The report opens with the later test's verdict, the JSON holds it.
        check(figures["verdict"]["test"] == 2 and figures["verdict"]["state"] == "finished",
              f"the verdict: {figures['verdict']}")
        status, out, _ = run(program, base + ["1", "2"])
        check(out.startswith("Verdict : terminé, Strehl d'au moins 0.8 à 100.0 % de probabilité\n"
                             "Comparaison de deux tests"), f"the compare's verdict:\n{out}")

        # A journal's test against its own test file: the same, and the file has no date.
        worked = str(EXAMPLES / "worked_example.toml")
        status, out, err = run(program, base + ["1", worked])
        check(status == 0 and "  RMS            0.00 nm\n" in out and
              f"Du premier au second : jours non donnés (pas de date pour {worked})\n" in out,
              f"compare 1 and its file: {status} {err}\n{out}")

        # A sphere read after a paraboloid of the same radius: the sphere's known wavefront.
        first, second = folder / "paraboloid.toml", folder / "sphere.toml"
        radii = pin_file(first, -1.0, "2026-12-01")
        pin_file(second, 0.0, "2026-12-04", offset=7.5)
        pdf, png, svg = folder / "c.pdf", folder / "c.png", folder / "c.svg"
        status, out, err = run(program, ["compare", str(first), str(second), "--json",
                                         "--pdf", str(pdf), "--png", str(png), "--svg", str(svg)])
        check(status == 0, f"sphere after paraboloid: {status} {err}")
        figures = json.loads(out)
        residual, rms = sphere_against_paraboloid()
        check(abs(figures["difference"]["rmsNm"] - rms) < 0.005 * rms,
              f"difference RMS {figures['difference']['rmsNm']} against {rms}")
        zones = figures["difference"]["zones"]
        check([zone["radiusMm"] for zone in zones] == radii, "the zones of the difference")
        for zone in zones:
            check(abs(zone["heightNm"] - residual(zone["radiusMm"])) < 0.005 * rms,
                  f"at {zone['radiusMm']} mm: {zone['heightNm']} against "
                  f"{residual(zone['radiusMm'])}")
        check(zones[-1]["heightNm"] > 0 and zones[0]["heightNm"] > 0 >
              zones[len(zones) // 2]["heightNm"], "the sphere is not higher at the edge")
        check(abs(figures["changes"]["conicConstant"]["change"] - 1) < 1e-6, "conic change")
        check(figures["daysBetween"] == 3, f"days: {figures['daysBetween']}")

        check(page_sizes(pdf) == [(210, 297)], f"the page is not one A4: {page_sizes(pdf)}")
        text = pdf_text(pdf)
        for words in ["Comparaison de deux tests -- miroir D 200 mm", "Du premier au second : 3 "
                      "jours", "Changements", "constante de conique", "Fronts d'onde, chacun à sa "
                      "meilleure mise au point", "Différence : le second moins le premier",
                      "premier test", "second test", "rayon (mm)"]:
            check(words in text, f"'{words}' not on the page:\n{text}")
        check("Par zone" not in text, "the page lists the zones it draws")
        check(dark_pixels(pdf, folder) > 2000, "the page renders nearly blank")
        check_a4_images(png, svg)

        _, _, err = run(program, base + ["1", "4"])
        check(err == "couteau compare: test 1 and test 4 cannot be compared: the mirrors are of "
              "200 mm and 250 mm across\n", f"other mirrors: {err!r}")
        out_pdf = folder / "d.pdf"
        for args in [["1", "4"], ["1"], ["1", "1"], ["1", "2", "3"], ["1", "9"],
                     ["1", str(folder / "none.toml")], ["1", "2", "--wavelength", "5.6e2"],
                     ["1", "2", "--wavelength", "3000"], ["1", "2", "--source", "sideways"], ["0x1", "2"], [worked, "--median"],
                     ["1", "2", "--strehl", "0"], ["1", "2", "--strehl", "1.5"]]:
            check_refused(program, base + args + ["--pdf", str(out_pdf)], folder, out_pdf)
        missing = folder / "no" / "d.pdf"
        check_refused(program, base + ["1", "2", "--pdf", str(missing)], folder, missing)

        # A test named twice by other names: its number spelt two ways, a test file by another
        # path or through a link; each command says why in its own words.
        link = folder / "link.toml"
        link.symlink_to(worked)
        other_path = f"{EXAMPLES}/./worked_example.toml"
        for names, told in [(["1", "01"], "test 1 is named twice"),
                            ([worked, other_path], f"{other_path} is the same file as {worked}"),
                            ([worked, str(link)], f"{link} is the same file as {worked}")]:
            for command, why in [("analyse", "each test is averaged once"),
                                 ("compare", "compare a test with another one")]:
                status, _, err = run(program, [command, "--journal", str(journal)] + names)
                check(status == 2 and err == f"couteau {command}: {told}: {why}\n",
                      f"{command} {names}: {status} {err!r}")


def sheet(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        pdf = folder / "sheet.pdf"
        status, out, err = run(program, ["sheet", "--diameter", "200", "--radius", "2000",
                                         "--series", "3", "--pdf", str(pdf)])
        check(status == 0, f"sheet: {status} {err}")
        check(page_sizes(pdf) == [(210, 297)], f"not one A4 page: {page_sizes(pdf)}")
        text = pdf_text(pdf)
        # The program's zones for 200 mm, the paraboloid's readings traced here less the first
        # zone's, and the band 2 R rho / h.
        radii = [18, 51, 74.5, 91.5]
        rho = 1.22 * 560e-6 * 2000 / 2 / 200
        first = traced(radii[0], 2000, -1, "fixed")
        for zone, h in enumerate(radii, 1):
            expected = f"{traced(h, 2000, -1, 'fixed') - first:.3f}"
            tolerance = f"{2 * 2000 * rho / h:.3f}"
            row = re.compile(rf"^\s*{zone}\s+{h:.2f}\s+{expected}\s+{tolerance}\s*$", re.M)
            check(row.search(text), f"zone {zone}: {h:.2f} {expected} {tolerance} not on:\n{text}")
            check(re.search(rf"^\s*{zone}\s+{h:.2f}\s+{expected}\s+{tolerance}$", out, re.M),
                  f"zone {zone} not on stdout:\n{out}")
        check("0.149" in text, "the worked example's band at 91.5 mm")
        for words in ["Relevé du test de Foucault", "Miroir D 200 mm, R 2000 mm, f/5.00, 4 zones",
                      "Source fixe, parabole visée (K = -1)", "ρ = 1.22 λ f/D = 3.416 µm",
                      "Date :", "Heure :", "Référence :", "Notes :", "Série", "Tolérance"]:
            check(words in text, f"'{words}' not on the sheet:\n{text}")
        check(dark_pixels(pdf, folder) > 1000, "the sheet renders nearly blank")

        # Pins in inches, a moving source, a hyperboloid, on Letter paper.
        status, out, err = run(program, ["sheet", "--diameter", "8", "--radius", "64", "--units",
                                         "in", "--radii", "1,2,3,3.9", "--source", "moving",
                                         "--target", "-1.1", "--paper", "letter", "--pdf",
                                         str(pdf)])
        check(status == 0 and page_sizes(pdf) == [(216, 279)], f"Letter: {status} {err}")
        text = pdf_text(pdf)
        first = traced(25.4, 64 * 25.4, -1.1, "moving")
        # To the ten-thousandth of an inch, which the narrowest band, ±0.0018 in, needs.
        for h in [2, 3, 3.9]:
            expected = f"{(traced(h * 25.4, 64 * 25.4, -1.1, 'moving') - first) / 25.4:.4f}"
            tolerance = f"{64 * 25.4 * 1.22 * 560e-6 * 4 / (h * 25.4) / 25.4:.4f}"
            check(re.search(rf"{h:.3f}\s+{expected}\s+{tolerance}", text),
                  f"{h} in: {expected} {tolerance} not on:\n{text}")
        check("Source mobile, conique visée K = -1.1 ; lectures en pouces" in text, text)
        status, _, _ = run(program, ["sheet", "--diameter", "200", "--radius", "2000", "--zones",
                                     "50", "--series", "16", "--paper", "a3", "--pdf", str(pdf)])
        check(status == 0 and page_sizes(pdf) == [(297, 420)], "50 zones on A3")

        pdf.unlink()
        base = ["sheet", "--diameter", "200", "--radius", "2000"]
        for args in [["--zones", "40"], ["--series", "10"], ["--series", "0"], ["--zones", "51"],
                     ["--zones", "3", "--radii", "10,20"], ["--edges", "0,50,40"],
                     ["--radii", "50,120"], ["--units", "cm"], ["--target", "-1x"],
                     ["--paper", "b4"], ["--source", "sideways"], ["--series", "2x"],
                     ["--edges", "0,50,1e2"]]:
            check_refused(program, base + args + ["--pdf", str(pdf)], folder, pdf)
        # A mirror that is none, and a prolate ellipsoid too steep to reach the edge.
        for mirror in [["--diameter", "0", "--radius", "2000"],
                       ["--diameter", "200", "--radius", "150", "--target", "3"]]:
            check_refused(program, ["sheet"] + mirror + ["--pdf", str(pdf)], folder, pdf)
        _, _, err = run(program, base + ["--zones", "40", "--pdf", str(pdf)])
        check(err == "couteau sheet: 40 zones do not fit down one A4 page: at most 34 (an A3 "
              "page takes more)\n", f"the bound: {err!r}")
        missing = folder / "no" / "sheet.pdf"
        check_refused(program, base + ["--pdf", str(missing)], folder, missing)


def without_numbers(figures):
    """An analysis's JSON but for the journal's numbers of its tests."""
    for test in figures["tests"]:
        test.pop("number")
    return figures


def add_export(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        # In a zone of its own, UTC included, each date is written back as it was read.
        for zone in ["UTC0", "CET-1"]:
            env = dict(os.environ, TZ=zone)
            journal = journal_of_tests(program, folder, env)
            written = journal.read_bytes()
            base = ["--journal", str(journal)]

            # A test of the screens as a test file, to standard output or to a file.
            status, exported, err = run(program, ["export", "1"] + base, env)
            check(status == 0 and err == "", f"export 1: {status} {err}")
            data = tomllib.loads(exported)
            check(data["edges"] == [0.0, 36.0, 66.0, 83.0, 100.0] and data["readings"] ==
                  [[10.15, 11.3, 12.75, 14.19], [10.17, 11.32, 12.77, 14.21]] and
                  data["source"] == "fixed" and data["target"] == -1.0 and
                  data["reference"] == "", f"the exported test:\n{exported}")
            check(journal.read_bytes() == written, "export changed the journal")
            exported_file = folder / "test1.toml"
            status, out, err = run(program, ["export", "1", "--toml", "--output",
                                             str(exported_file)] + base, env)
            check(status == 0 and out == "" and exported_file.read_text(encoding="utf-8") ==
                  exported, f"export --output: {status} {err}")

            # Added back, it is the test the journal holds, and refused as one, the journal as it
            # was; --again adds it all the same, the same figures, the same file once exported.
            status, out, err = run(program, ["add", str(exported_file)] + base, env)
            check(status == 2 and out == "" and err == f"couteau add: {exported_file}: already in "
                  "the journal as test 1 (--again to add it anyway)\n",
                  f"add of a test the journal holds: {status} {out!r} {err!r}")
            check(journal.read_bytes() == written, "a test refused changed the journal")
            status, out, err = run(program, ["add", str(exported_file), "--again"] + base, env)
            check(status == 0 and out == "5\n" and err == "", f"add: {status} {out!r} {err}")
            for options in [[], ["--obstruction", "50", "--median"]]:
                _, first, _ = run(program, ["analyse", "1", "--json"] + options + base, env)
                _, again, _ = run(program, ["analyse", "5", "--json"] + options + base, env)
                check(without_numbers(json.loads(first)) == without_numbers(json.loads(again)),
                      f"{zone}: the test added back:\n{first}\n{again}")
            _, again, _ = run(program, ["export", "5"] + base, env)
            check(again == exported, f"{zone}: exported again:\n{again}\n{exported}")
            _, csv, _ = run(program, ["export", "1", "--csv"] + base, env)
            _, analysed, _ = run(program, ["analyse", "1", "--csv"] + base, env)
            check(csv == analysed and csv.startswith("radius_mm,reading_1_mm,reading_2_mm,"),
                  f"export --csv:\n{csv}")
            # A reading or the date otherwise makes another test.
            for number, (was, now) in enumerate([("10.15", "10.16"), ("date = 20", "date = 19")],
                                                 6):
                other = folder / "other.toml"
                other.write_text(exported.replace(was, now, 1), encoding="utf-8")
                status, out, err = run(program, ["add", str(other)] + base, env)
                check(status == 0 and out == f"{number}\n", f"add of {now}: {status} {err!r}")
            journal.unlink()

        # Test files of every shape, added together after typed ones, exported and added back.
        # The worked example, which gives no date, is the one typed first.
        journal = journal_of_tests(program, folder)
        files = [str(EXAMPLES / name) for name in EXAMPLE_CONICS]
        status, out, err = run(program, ["add"] + files + base)
        check(status == 2 and out == "" and err == f"couteau add: {files[0]}: already in the "
              "journal as test 1 (--again to add it anyway)\n", f"add of the examples: {err!r}")
        status, out, err = run(program, ["add", "--again"] + files + base)
        check(status == 0 and out == "5\n6\n7\n8\n", f"add of the examples: {status} {out!r} {err}")
        for number, path in zip(range(5, 9), files):
            _, from_file, _ = run(program, ["analyse", path, "--json"])
            _, from_journal, _ = run(program, ["analyse", str(number), "--json"] + base)
            a, b = json.loads(from_file), json.loads(from_journal)
            for key in ["mirror", "bulletin", "wavefront", "annulus", "correction", "zones"]:
                check(a[key] == b[key], f"{path} added: {key}: {a[key]} {b[key]}")
            copy = folder / f"copy{number}.toml"
            run(program, ["export", str(number), "--output", str(copy)] + base)
            # In the journal's JSON and back, in inches too, each number is the one read.
            status, _, err = run(program, ["add", str(copy)] + base)
            # The undated worked example took the time it was added, which is test 1's too
            # when both fell in the same second.
            holders = [1, 5] if number == 5 else [number]
            check(status == 2 and any(err.endswith(f": already in the journal as test {holder} "
                                                   "(--again to add it anyway)\n")
                                      for holder in holders), f"{copy} added back: {err!r}")
            status, out, _ = run(program, ["add", str(copy), "--again"] + base)
            _, again, _ = run(program, ["analyse", out.strip(), "--json"] + base)
            check(without_numbers(json.loads(again)) == without_numbers(b),
                  f"{path} exported and added back")
        # Simulated as the file is: the same star, but for the test's name.
        _, from_journal, _ = run(program, ["simulate", "star", "7", "--json"] + base)
        _, from_file, _ = run(program, ["simulate", "star", files[2], "--json"])
        a, b = json.loads(from_journal), json.loads(from_file)
        check(a.pop("test") == 7 and b.pop("file") == files[2] and a.pop("file") is None and
              b.pop("test") is None and a == b, f"the star of a test file added:\n{a}\n{b}")
        # A test file's own source stands against --source.
        status, _, err = run(program, ["analyse", "7", "--source", "fixed"] + base)
        check(status == 2 and err.startswith("couteau analyse: test 7: the test file's source is "
                                              "moving"), f"--source against a file: {err!r}")

        # A bad file among them adds nothing.
        written = journal.read_bytes()
        bad = folder / "bad.toml"
        bad.write_text("diameter = 200\nradius = 2000\nedges = [0, 50, 100]\n"
                       "readings = [[1, 2], [3]]\n", encoding="utf-8")
        status, out, err = run(program, ["add", files[0], str(bad)] + base)
        check(status == 2 and out == "" and err == f"couteau add: {bad}:4: key readings: series 2 "
              "has 1 reading, not 2 (one per zone)\n", f"add of a bad file: {status} {err!r}")
        check(journal.read_bytes() == written, "a bad file added something")
        for args in [["add"], ["add", str(folder / "none.toml")], ["export", "99"],
                     ["export", "0x1"], ["export", "1", "--toml", "--csv"]]:
            status, out, err = run(program, args + base)
            lines = [line for line in err.splitlines() if not line.startswith("Try ")]
            check(status == 2 and len(lines) == 1 and out == "", f"{args}: {status} {err!r}")
        check(journal.read_bytes() == written, "a refusal changed the journal")
        missing = folder / "no" / "t.toml"
        check_refused(program, ["export", "1", "--output", str(missing)] + base, folder, missing)

        # The history lists both kinds, as a table, as CSV and as JSON.
        status, out, err = run(program, ["history"] + base)
        table = out.splitlines()
        check(status == 0 and table[0].split()[-3:] == ["Séries", "Source", "Cible"],
              f"history: {status} {err}\n{out}")
        check(table[1].endswith("200     2000      4         4  Lambda/110.6        1.34  0.9998"
                                "           100.1"), f"a test of the screens' line:\n{out}")
        check(table[6] == "   6  2026-11-28 21:15        250     2250      7         -  -       "
              "           27.17  0.9107            93.0  pin stick, after 15…     3  fixe    -1",
              f"a pin test's line:\n{out}")
        check(table[7].split()[1:5] == ["2026-12-03", "203.2", "2438.4", "5"] and
              table[7].split()[-3:] == ["4", "mobile", "-1"], f"a test in inches:\n{out}")
        status, out, _ = run(program, ["history", "--csv"] + base)
        rows = out.splitlines()
        check(status == 0 and len(rows) == len(table) and
              rows[6].startswith("6,file,2026-11-28T21:15:00,250,2250,7,3,fixed,-1,,,"), out)
        status, out, _ = run(program, ["history", "--json"] + base)
        tests = json.loads(out)
        check(status == 0 and tests[5]["measurement"]["zoneForm"] == "radii" and
              "typed" not in tests[5] and tests[0]["precision"] == "Lambda/110.6", out)
        # Each test's figures are those analyse finds for it, typed at the screens or from a file.
        for number in [1, 4, 6, 7, 8]:
            status, out, err = run(program, ["analyse", str(number), "--json"] + base)
            check(status == 0, f"analyse {number} --json: {err}")
            analysed = json.loads(out)
            listed = tests[number - 1]
            check([listed["rmsNm"], listed["strehl"], listed["correctionPercent"]] ==
                  [analysed["wavefront"]["rmsNmAsRead"], analysed["wavefront"]["strehl"],
                   analysed["correction"]["percent"]],
                  f"test {number}'s figures in the history: {listed}")
            check(rows[number].endswith(f",{listed['rmsNm']:.2f},{listed['strehl']:.4f},"
                                        f"{listed['correctionPercent']:.1f}"),
                  f"test {number}'s figures in the CSV: {rows[number]}")
        status, out, _ = run(program, ["history", "--mirror", "203.2/2438.4"] + base)
        check(status == 0 and [line.split()[0] for line in out.splitlines()[1:]] == ["7", "11"],
              f"--mirror of a test in inches:\n{out}")
        plot = folder / "history.pdf"
        status, _, err = run(program, ["history", "--plot", str(plot)] + base)
        check(status == 0 and "D 300 mm, R 1800 mm" in pdf_text(plot),
              f"the plot of the last test's mirror, a test file's: {err}")
        status, out, err = run(program, ["history", "--plot", str(plot), "--mirror",
                                         "203.2/2438.4"] + base)
        text = pdf_text(plot)
        check(status == 0 and "D 203.2 mm, R 2438.4 mm" in text and "11" in text,
              f"the plot of a mirror in inches: {err}\n{text}")


def amend(program):
    """Readings left out of a test by amend, then every view of it without them, as a test
    file that did not read them; --as-read and --restore give the test as read; each bad
    amendment refused in one line with status 2, the journal left as it was."""
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)
        base = ["--journal", str(journal)]

        def ran(args, expected=0):
            status, out, err = run(program, args + base)
            check(status == expected, f"{args}: status {status}: {err}")
            return out

        as_read = ran(["analyse", "1", "--csv"])
        compared = ran(["compare", "1", "2"])
        history = ran(["history"]).splitlines()
        tests = journal.read_bytes()
        check(ran(["amend", "1", "--drop", "2:1", "--drop", "3:2"]) ==
              "test 1: readings left out: 2:1 3:2\n", "amend does not tell what it left out")
        lines = journal.read_bytes()
        check(lines.startswith(tests) and lines.count(b"\n") == tests.count(b"\n") + 1,
              "the amendment is not one line appended after the tests' own")

        # The test read as if those readings had not been, as a test file that has them nan.
        unread = (EXAMPLES / "worked_example.toml").read_text(encoding="utf-8")
        unread = unread.replace("[10.15, 11.30,", "[10.15, nan,").replace("12.77,", "nan,")
        check(unread.count("nan") == 2, "the worked example's readings are not those typed")
        (folder / "unread.toml").write_text(unread, encoding="utf-8")
        status, expected, err = run(program, ["analyse", "--csv", str(folder / "unread.toml")])
        check(status == 0, err)
        check(ran(["analyse", "1", "--csv"]) == expected,
              "analyse does not leave the readings out")
        check(ran(["analyse", "1", "--csv", "--as-read"]) == as_read,
              "--as-read does not give the test as it was read")
        check(ran(["compare", "1", "2"]) != compared, "compare does not leave the readings out")
        exported = tomllib.loads(ran(["export", "1"]))["readings"]
        check(math.isnan(exported[0][1]) and math.isnan(exported[1][2]) and
              exported[0][2] == 12.75, f"export does not write them as not read: {exported}")
        listed = ran(["history"]).splitlines()
        check(len(listed) == len(history) and listed[0] == history[0] and
              listed[2:] == history[2:], f"history's other lines changed:\n{listed}")
        check(listed[1].endswith("  [lectures écartées]") and
              listed[1].startswith(history[1][:42]), f"history's line of test 1: {listed[1]}")
        # Its bulletin that of the readings kept, as analyse gives it.
        status, report, err = run(program, ["analyse", str(folder / "unread.toml")])
        bulletin = re.search(r"\(bulletin\) : P(\d), Lambda/([\d.]+)", report)
        shown = re.search(r"(\d)  Lambda/ *([\d.]+)", listed[1])
        check(status == 0 and bulletin and shown and bulletin.groups() == shown.groups(),
              f"history's bulletin is not that of the readings kept: {listed[1]}\n{report}")
        entries = json.loads(ran(["history", "--json"]))
        check(entries[0]["leftOut"] == [{"zone": 2, "series": 1}, {"zone": 3, "series": 2}] and
              "leftOut" not in entries[1], "history --json does not tell what is left out")

        amended = journal.read_bytes()
        for args, refusal in [
            (["9", "--drop", "1:1"], "no test 9 (its tests are numbered 1 to 4)"),
            (["x", "--drop", "1:1"], "'x' is not a test number"),
            (["1", "--drop", "5:1"], "--drop 5:1: test 1 has zones 1 to 4"),
            (["1", "--drop", "1:3"], "--drop 1:3: test 1 has series 1 to 2"),
            (["1", "--drop", "2-1"], "--drop 2-1: not a zone and a series counted from 1"),
            (["1", "--drop", "0:1"], "--drop 0:1: not a zone and a series counted from 1"),
            (["1", "--drop", "2:2"], "every reading of zone 2 of test 1 would be left out"),
            (["1", "--drop", "2:1"], "--drop 2:1: that reading of test 1 is already left out"),
            (["1", "--restore", "1:1"], "--restore 1:1: that reading of test 1 is not left out"),
            (["1"], "--drop or --restore: give one at least"),
        ]:
            status, out, err = run(program, ["amend"] + args + base)
            check(status == 2 and out == "" and err.count("\n") == 1 and refusal in err,
                  f"amend {args}: status {status}: {out}{err}")
            check(journal.read_bytes() == amended, f"amend {args} changed the journal")

        check(ran(["amend", "1", "--restore", "2:1", "--restore", "3:2"]) ==
              "test 1: every reading counts\n", "amend does not tell every reading counts again")
        check(ran(["analyse", "1", "--csv"]) == as_read and ran(["history"]).splitlines() == history,
              "the readings put back are not in the figures again")


def names(program):
    """Names of files holding what a terminal obeys, or what turns the text around it, shown
    with those escaped in the reports and in every message, the texts of a test file alike:
    none reaches the terminal raw."""
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        worked = (EXAMPLES / "worked_example.toml").read_text(encoding="utf-8")
        blink = folder / "ok\x1b[5m.toml"
        blink.write_text(worked, encoding="utf-8")
        turned = folder / "lmth\u202e.toml"
        turned.write_text(worked.replace('"Ref. 12"', '"\\u202e\\u001b12"'),
                          encoding="utf-8")
        journal = folder / "j\x1b[2J.jsonl"
        bad = folder / "bad\x1b[2J.jsonl"
        bad.write_text('{"format":1,"kind":"test","test":"x"}\n', encoding="utf-8")
        cases = [
            (["analyse", str(blink)], 0, "Fichier " + str(folder) + "/ok\\u001b[5m.toml"),
            (["analyse", str(turned)], 0, "Fichier " + str(folder) + "/lmth\\u202e.toml"),
            (["simulate", "foucault", str(blink)], 0, "Miroir mesuré, ok\\u001b[5m.toml"),
            (["simulate", "foucault", "--knife", "x", str(blink)], 2, "--knife"),
            (["add", str(folder / "nofile\x1b[2J.toml"), "--journal", str(journal)], 2,
             "nofile\\u001b[2J.toml: cannot be read"),
            (["add", str(turned), "--journal", str(journal)], 0, "1"),
            (["history", "--journal", str(journal)], 0, "\\u202e\\u001b12"),
            (["history", "--csv", "--journal", str(journal)], 0, "\\u202e\\u001b12"),
            (["history", "--journal", str(bad)], 2, "bad\\u001b[2J.jsonl:1: test is not"),
            (["analyse", "2", "--journal", str(journal)], 2, "j\\u001b[2J.jsonl"),
            (["--keys", os.devnull, "--journal", str(journal), "--resume"], 2,
             "j\\u001b[2J.draft.json is not there"),
            (["--bogus\x1b[2J"], 2, "--bogus\\u001b[2J"),
        ]
        for args, expected, shown in cases:
            result = subprocess.run([program] + args, capture_output=True, timeout=60)
            written = result.stdout + result.stderr
            check(result.returncode == expected, f"{args}: status {result.returncode}: {written}")
            check(b"\x1b" not in written and "\u202e".encode() not in written,
                  f"{args}: a raw control reaches the terminal: {written}")
            check(shown in written.decode("utf-8"), f"{args}: not shown as {shown!r}: {written}")


if __name__ == "__main__":
    {"mask": mask, "analyse": analyse, "history": history, "examples": examples,
     "compare": compare, "readings": readings, "sheet": sheet, "add-export": add_export,
     "names": names, "amend": amend, "flagged": flagged}[sys.argv[1]](sys.argv[2])
    print("PASS")
