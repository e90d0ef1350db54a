#!/usr/bin/env python3
"""couteau simulate through the program: its documents, its figures, its refusals; its picture
in a pseudo-terminal, braille or sixel as the terminal answers, the terminal given back as it
was; in a window under a virtual X server, pixel for pixel the PNG; and in xterm's VT340
emulation as a sixel image."""

import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import termios
import time

from checks import check
from commands_test import check_refused, journal_of_tests, pdf_text, run

TIMEOUT = 30
EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def gray(path):
    """The width, height and 8-bit grey pixels of an image, read by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], check=True,
                          capture_output=True, text=True).stdout
    width, height = map(int, size.split())
    pixels = subprocess.run(["convert", str(path), "-depth", "8", "gray:-"], check=True,
                            capture_output=True).stdout
    return width, height, pixels


def picture(program, journal, options, folder):
    """The grey pixels of the PNG of those options."""
    png = folder / "picture.png"
    status, _, err = run(program, ["simulate", "--journal", str(journal), "--png", str(png)] +
                         options)
    check(status == 0, f"the picture: {err}")
    return gray(png)[2]


def outputs(program):
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)
        base = ["simulate", "--journal", str(journal)]

        # Alone, the measured disc fills the square; at the null of zone 2 (51 mm from the
        # centre) its shadow is grey, and the picture is symmetric about the horizontal
        # diameter.
        png = folder / "alone.png"
        status, out, err = run(program, base + ["foucault", "1", "--alone", "--size", "200",
                                                "--png", str(png)])
        check(status == 0, f"foucault --alone: {status} {err}")
        width, height, pixels = gray(png)
        check((width, height) == (200, 200), f"--alone --size 200 is {width}x{height}")
        rows = [pixels[y * 200:(y + 1) * 200] for y in range(200)]
        check(all(rows[y] == rows[199 - y] for y in range(100)), "not symmetric")
        zone = rows[100][100 - 51]
        check(40 < zone < 215, f"the zone at its null is not grey: {zone}")
        check(out.startswith("Foucault -- Test 1 du ") and "au zéro de la zone 2" in out,
              f"the report:\n{out}")

        # Beside each other, named, the parameters under them.
        pdf, svg, side = folder / "f.pdf", folder / "f.svg", folder / "f.png"
        status, _, err = run(program, base + ["foucault", "1", "--pdf", str(pdf), "--svg",
                                              str(svg), "--png", str(side), "--size", "256"])
        check(status == 0, f"foucault documents: {err}")
        text = pdf_text(pdf)
        for words in ["Miroir mesuré, test 1", "Cible parfaite : paraboloïde (K = -1)",
                      "couteau à +", "Couteau vertical venant de la gauche", "fente de 10 µm",
                      "Miroir D 200 mm, R 2000 mm, f/5.00"]:
            check(words in text, f"'{words}' not on the page:\n{text}")
        check(svg.read_text(encoding="utf-8").lstrip().startswith("<?xml"), "the SVG")
        width, height, pixels = gray(side)
        lit = [sum(1 for y in range(height) for x in range(half * width // 2,
                                                           (half + 1) * width // 2)
                   if pixels[y * width + x] > 200) for half in (0, 1)]
        check(width > 256 and min(lit) > 3000, f"two lit discs side by side: {width} {lit}")

        status, out, _ = run(program, base + ["ronchi", "--lpmm", "5", "--offset", "-8"])
        check(status == 0 and out.startswith("Ronchi -- Test 4 du ") and "D 250 mm" in out,
              f"the last test by default, its report on a pipe:\n{out}")
        check("Réseau de 5 traits par mm (127.0 par pouce), traits verticaux, à -8.00 mm" in out,
              out)

        # The star's Strehl is the analysis'; a perfect mirror's energy inside its first dark
        # ring is 83.8 %.
        status, out, err = run(program, base + ["star", "1", "--json", "--obstruction", "40"])
        check(status == 0, f"star --json: {err}")
        star = json.loads(out)
        for key in ["strehl", "firstDarkRingUm", "encircledEnergy", "perfect", "kind", "test"]:
            check(key in star, f"{key} not in {sorted(star)}")
        _, analysed, _ = run(program, ["analyse", "--journal", str(journal), "1", "--json",
                                       "--obstruction", "40"])
        strehl = json.loads(analysed)["annulus"]["strehl"]
        check(abs(star["strehl"] - strehl) < 0.002, f"{star['strehl']} against {strehl}")
        check(abs(star["perfect"]["strehl"] - 1) < 1e-9, "the perfect star")
        check(star["obstructionMm"] == 40 and star["test"] == 1, "the star's mirror")
        status, out, _ = run(program, base + ["star", "1", "--json"])
        perfect = json.loads(out)["perfect"]["encircledEnergy"][3]
        check(abs(perfect["radiusUm"] - 3.416) < 0.001 and abs(perfect["fraction"] - 0.838) < 0.001,
              f"inside p: {perfect}")
        status, out, _ = run(program, base + ["spot", "1", "--json"])
        spot = json.loads(out)
        check(status == 0 and spot["perfect"]["rmsSpotUm"] < 1e-9 and spot["rmsSpotUm"] > 0,
              f"spot: {spot}")

        # A 200 mm f/5 sphere against the paraboloid, far beyond Maréchal's form: the star's
        # Strehl and the analysis' are still one.
        sphere = folder / "sphere.toml"
        sphere.write_text("diameter = 200.0\nradius = 2000.0\ntarget = -1.0\n"
                          "edges = [0.0, 36.0, 66.0, 83.0, 100.0]\n"
                          "readings = [[10.0, 10.0, 10.0, 10.0], [10.0, 10.0, 10.0, 10.0]]\n",
                          encoding="utf-8")
        status, out, err = run(program, base + ["star", str(sphere), "--json"])
        check(status == 0, f"the sphere's star: {err}")
        star = json.loads(out)["strehl"]
        _, analysed, _ = run(program, ["analyse", str(sphere), "--json"])
        wavefront = json.loads(analysed)["wavefront"]
        check(abs(star - wavefront["strehl"]) < 0.002 and wavefront["strehlMarechal"] < 0.01,
              f"the sphere's Strehl: the star's {star} against {wavefront}")

        # A test file: its own target, source and obstruction; the star seen against the
        # paraboloid, which the parameters say.
        hyperboloid = str(EXAMPLES / "hyperboloid.toml")
        status, _, err = run(program, base + ["foucault", hyperboloid, "--pdf", str(pdf)])
        check(status == 0, f"a test file: {err}")
        text = pdf_text(pdf)
        for words in ["Miroir mesuré, hyperboloid.toml", "hyperboloïde (K = -1.1)",
                      "Fichier " + hyperboloid]:
            check(words in text, f"'{words}' not on the page:\n{text}")
        status, out, err = run(program, base + ["star", hyperboloid, "--json"])
        star = json.loads(out)
        check(status == 0 and star["file"] == hyperboloid and star["test"] is None and
              star["obstructionMm"] == 100 and star["targetConic"] == -1.1 and
              star["perfect"]["strehl"] < 0.5, f"the star of a test file: {err} {out[:300]}")
        status, out, _ = run(program, base + ["spot", hyperboloid])
        check("non contre la cible hyperboloïde (K = -1.1)" in out, f"no word of the target:\n{out}")

        out_png = folder / "refused.png"
        for args in [["bogus"], ["ronchi", "--knife", "1"], ["foucault", "--zone", "9"],
                     ["foucault", "--zone", "2", "--knife", "1"], ["foucault", "--knife", "abc"],
                     ["ronchi", "--lpi", "100", "--lpmm", "4"], ["ronchi", "--lpi", "-3"],
                     ["foucault", "--size", "5"], ["foucault", "--side", "up"],
                     ["foucault", "--slit", "0"], ["star", "--defocus", "1000"],
                     ["star", "--wavelength", "blue"], ["foucault", "--json"],
                     ["foucault", "9"], ["foucault", "x"], ["star", "--obstruction", "300"],
                     ["foucault", "--obstruction", "50"], ["spot", "--defocus", "2"],
                     ["foucault", "--source", "sideways"],
                     ["foucault", "--graphics", "sixel"],
                     ["foucault", hyperboloid, "--source", "moving"],
                     ["foucault", str(folder / "none.toml")]]:
            check_refused(program, base + args + ["--png", str(out_png)], folder, out_png)
        # Each bounded option refused with its range, nothing printed or written: no
        # wavelength, grating or size makes a picture's grid grow without end; --graphics with
        # the modes it takes.
        for args, range_said in [
                (["star", "--wavelength", "0.00001"], "--wavelength 0.00001: from 200 to 2000 nm"),
                (["star", "--wavelength", "0.000001"],
                 "--wavelength 0.000001: from 200 to 2000 nm"),
                (["spot", "--wavelength", "2000.5"], "--wavelength 2000.5: from 200 to 2000 nm"),
                (["ronchi", "--lpmm", "1001"],
                 "--lpmm 1001: more than 0 and at most 1000 line pairs per mm"),
                (["ronchi", "--lpmm", "0"],
                 "--lpmm 0: more than 0 and at most 1000 line pairs per mm"),
                (["ronchi", "--lpi", "2540000"],
                 "--lpi 2540000: more than 0 and at most 25400 line pairs per inch"),
                (["ronchi", "--lpi", "-3"],
                 "--lpi -3: more than 0 and at most 25400 line pairs per inch"),
                (["foucault", "--slit", "100000"],
                 "--slit 100000: a width of more than 0 and at most 10000 µm"),
                (["foucault", "--slit", "0"],
                 "--slit 0: a width of more than 0 and at most 10000 µm"),
                (["foucault", "1", "--knife", "-1000"],
                 "--knife -1000: less than 1000 mm from the centre of curvature, on either side"),
                (["star", "--size", "4097"], "--size 4097: a whole number from 16 to 4096"),
                (["foucault", "--graphics", "ascii"], "--graphics ascii: auto, sixel or braille")]:
            status, out, err = run(program, base + args + ["--png", str(out_png)])
            check(status == 2 and out == "" and err == f"couteau simulate: {range_said}\n" and
                  not out_png.exists(), f"{args}: {status} {out!r} {err!r}")
        # The ends of the ranges are taken.
        for args in [["star", "1", "--wavelength", "200", "--alone", "--defocus", "0"],
                     ["spot", "1", "--wavelength", "2000"], ["ronchi", "1", "--lpmm", "1000"],
                     ["ronchi", "1", "--lpi", "25400"], ["foucault", "1", "--slit", "10000"],
                     ["foucault", "1", "--knife", "999.99"]]:
            status, _, err = run(program, base + args + ["--size", "16", "--png", str(out_png)])
            check(status == 0 and out_png.exists(), f"{args}: {status} {err}")
            out_png.unlink()
        status, _, err = run(program, base + ["star", "--json", "--png", str(out_png)])
        check(status == 2 and not out_png.exists(), f"--json with a picture: {err}")
        missing = folder / "no" / "f.png"
        check_refused(program, base + ["foucault", "--png", str(missing)], folder, missing)
        check_refused(program, ["simulate", "foucault", "--journal", str(folder / "none.jsonl"),
                                "--png", str(out_png)], folder, out_png)


def in_terminal(program, journal, options, answer):
    """The run in a pseudo-terminal of 100x40 answering the questions with answer (None:
    silent): what it wrote, its status (a signal negated) and the terminal's modes after."""
    import pexpect

    child = pexpect.spawn(program, ["simulate", "--journal", str(journal)] + options,
                          dimensions=(40, 100), env=dict(os.environ, TERM="xterm",
                                                         LANG="C.UTF-8"))
    shown = b""
    if answer is not None:
        child.expect_exact(b"\x1b[c", timeout=TIMEOUT)
        shown += child.before + child.after
        child.send(answer)
    while True:
        try:
            shown += child.read_nonblocking(1 << 20, timeout=TIMEOUT)
        except pexpect.EOF:
            break
    modes = termios.tcgetattr(child.child_fd)
    child.close()
    status = -child.signalstatus if child.signalstatus is not None else child.exitstatus
    return shown, status, modes


def terminal(program):
    import pyte

    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)

        def given_back(modes, what):
            check(modes[3] & termios.ECHO and modes[3] & termios.ICANON,
                  f"{what}: the terminal does not echo or read lines again")

        # A terminal that does not answer gets braille, its texts about it.
        shown, status, modes = in_terminal(program, journal, ["foucault", "1"], None)
        check(status == 0, f"braille: status {status}")
        given_back(modes, "braille")
        screen = pyte.Screen(100, 40)
        pyte.ByteStream(screen).feed(shown)
        rows = screen.display
        braille = sum(1 for row in rows for c in row if 0x2801 <= ord(c) <= 0x28FF)
        check(braille > 400, f"{braille} braille cells:\n" + "\n".join(rows))
        check(any("Miroir mesuré, test 1" in row and "Cible parfaite" in row for row in rows),
              "the mirrors are not named above their pictures:\n" + "\n".join(rows))
        check(any(row.startswith("Foucault -- Test 1 du ") for row in rows), "the report")
        check(b"\x1bP" not in shown, "a sixel image to a terminal without sixel")

        # Told braille, it asks nothing.
        shown, status, _ = in_terminal(program, journal, ["ronchi", "--graphics", "braille"],
                                       None)
        check(status == 0 and b"\x1b[c" not in shown and "⣿".encode() in shown,
              "--graphics braille")

        # A terminal that lists sixel, 10x20 cells: one image, as wide as the terminal at most.
        shown, status, modes = in_terminal(program, journal, ["star", "1"],
                                           b"\x1b[6;20;10t\x1b[?63;1;2;4;6c")
        check(status == 0, f"sixel: status {status}")
        given_back(modes, "sixel")
        start = shown.find(b"\x1bPq")
        check(start >= 0 and shown.find(b"\x1b\\", start) > start, "no sixel image")
        header = shown[start + 3:shown.find(b"#", start)].decode()
        width, height = map(int, header.split(";")[2:4])
        check(width <= 1000 and height <= 39 * 20 and height >= 26 * 20 - 1,
              f"the image is {width}x{height}")
        check("Étoile -- Test 1 du ".encode() in shown[shown.find(b"\x1b\\", start):],
              "the report after the image")

        # Answered at once, but read once a picture longer than 200 ms to work out is done.
        shown, status, _ = in_terminal(program, journal, ["star", "1", "--alone", "--size",
                                                          "2048", "--defocus", "100"],
                                       b"\x1b[?63;1;2;4;6c")
        check(status == 0 and b"\x1bPq" in shown,
              "the answers that came while the picture was worked out were not read")

        # A stop while the answers are awaited ends the run, the terminal given back.
        import pexpect
        child = pexpect.spawn(program, ["simulate", "--journal", str(journal), "star"],
                              dimensions=(40, 100), env=dict(os.environ, TERM="xterm"))
        child.expect_exact(b"\x1b[c", timeout=TIMEOUT)
        child.kill(signal.SIGINT)
        child.expect(pexpect.EOF, timeout=TIMEOUT)
        modes = termios.tcgetattr(child.child_fd)
        child.close()
        # The stop comes while the answers are awaited, or just after on a busy machine.
        check(child.signalstatus == signal.SIGINT or child.exitstatus == 0,
              f"SIGINT: {child.signalstatus} {child.exitstatus}")
        given_back(modes, "SIGINT")


def start_window(program, journal, options, environment):
    from window_test import xdotool

    process = subprocess.Popen([program, "simulate", "--journal", str(journal), "--window"] +
                               options, env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    window = xdotool(environment, "search", "--sync", "--onlyvisible", "--pid",
                     str(process.pid)).split()[0]
    return process, window


def window(program):
    from window_test import close_window, gray_pixels, start_server, xdotool

    without = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)
        result = subprocess.run([program, "simulate", "ronchi", "--journal", str(journal),
                                 "--window"],
                                env=without, capture_output=True, text=True, timeout=TIMEOUT)
        lines = result.stderr.strip().splitlines()
        check(result.returncode == 2 and len(lines) == 1 and "DISPLAY" in lines[0],
              f"no display: {result.returncode} {result.stderr!r}")
        check(result.stdout == "", f"a report before the refusal: {result.stdout!r}")

        options = ["ronchi", "1", "--alone", "--size", "200"]
        expected = picture(program, journal, options, folder)

        server, display = start_server()
        environment = dict(without, DISPLAY=display)
        try:
            process, shown = start_window(program, journal, options, environment)
            shot = folder / "window.png"
            deadline = time.monotonic() + TIMEOUT
            while True:
                subprocess.run(["import", "-window", shown, str(shot)], env=environment,
                               check=True, timeout=TIMEOUT)
                if gray_pixels(str(shot), "200x200") == expected:
                    break
                if time.monotonic() > deadline:
                    process.kill()
                    sys.exit("the window never showed the picture of the PNG")
                time.sleep(0.2)
            close_window(display, int(shown))
            out, _ = process.communicate(timeout=TIMEOUT)
            check(process.returncode == 0 and out.startswith("Ronchi -- Test 1 du "),
                  f"closed: {process.returncode} {out!r}")

            for how, status in (("Escape", 0), ("q", 0), ("ctrl+c", 130), ("SIGTERM", 143)):
                process, shown = start_window(program, journal, options, environment)
                if how == "SIGTERM":
                    process.send_signal(signal.SIGTERM)
                else:
                    xdotool(environment, "windowfocus", "--sync", shown)
                    xdotool(environment, "key", how)
                process.communicate(timeout=TIMEOUT)
                check(process.returncode == status, f"{how}: status {process.returncode}")
        finally:
            server.terminate()
            server.wait()


def xterm(program):
    from window_test import start_server, xdotool

    with tempfile.TemporaryDirectory() as name:
        folder = pathlib.Path(name)
        journal = journal_of_tests(program, folder)
        options = ["ronchi", "1", "--alone", "--size", "160"]
        expected = picture(program, journal, options, folder)
        server, display = start_server()
        environment = dict(os.environ, DISPLAY=display)
        environment.pop("WAYLAND_DISPLAY", None)
        shown = subprocess.Popen(
            ["xterm", "-ti", "vt340", "-hold", "-geometry", "80x26", "-b", "0", "-bg", "black",
             "-fg", "white", "-fa", "DejaVu Sans Mono", "-fs", "10", "-title", "couteau-simulate",
             "-e", program, "simulate", "--journal", str(journal)] + options,
            env=environment, stdin=subprocess.DEVNULL)
        try:
            found = xdotool(environment, "search", "--sync", "--onlyvisible", "--name",
                            "^couteau-simulate$")
            window_id = found.split()[0]
            shot = folder / "xterm.png"
            deadline = time.monotonic() + TIMEOUT
            while True:
                subprocess.run(["import", "-window", window_id, str(shot)], env=environment,
                               check=True, timeout=TIMEOUT)
                width, _, pixels = gray(shot)
                # Sixteen greys, dithered: the bands' black and white stay, their edges may not.
                differing = sum(1 for y in range(160) for x in range(160)
                                if abs(pixels[y * width + x] - expected[y * 160 + x]) > 100)
                if differing < 160 * 160 // 50:
                    break
                if time.monotonic() > deadline:
                    sys.exit(f"xterm never showed the picture: {differing} pixels differ")
                time.sleep(0.2)
        finally:
            shown.kill()
            shown.wait()
            server.terminate()
            server.wait()


if __name__ == "__main__":
    {"outputs": outputs, "terminal": terminal, "window": window,
     "xterm": xterm}[sys.argv[1]](sys.argv[2])
    print("PASS")
