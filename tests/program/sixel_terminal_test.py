#!/usr/bin/python3
"""The exact picture in a real terminal: couteau in xterm's VT340 emulation under a virtual X
server, the worked example typed with synthesised key events, in a dark or a light xterm
(dark: white on black; light: xterm's default black on white).

At every point where the program waits, every cell of the screenshot must show what the
display model holds there after the same keys run headless: a cell of the picture's lines, dots
or fill the model's 8x8 pixels scaled to the cell, pixel by pixel, lit in the terminal's
foreground colour on its background; any other cell the character of the model's text grid as
xterm itself draws it, which a second xterm showing that grid gives. Only the cell the cursor
stands on, which the model does not draw, is left out: a mark left where the cursor or an image
once stood fails.
"""

import os
import subprocess
import sys
import tempfile
import time

from window_test import STEPS, TIMEOUT, gray_pixels, headless_screens, start_server, xdotool

WIDTH, HEIGHT, CELL = 640, 200, 8
COLUMNS, ROWS = 80, 26  # one row more than the display: an image on the last row would scroll
COLOURS = {"dark": ("white", "black"), "light": ("black", "white")}

# Where the cursor stands at each wait, as (row, column), or None where the program waits for
# a key with the cursor hidden: the diameter, the radius, the Hx question, VALIDATION, the eight
# readings, the summary, the table, the graph.
CURSORS = [(10, 30), (12, 30), (14, 30), None] + [
    (row, 27) for row in (5, 6, 7, 8, 12, 13, 14, 15)] + [None, None, None]

# Shows the model's text grid of each wait in turn, the cursor hidden, and then names the
# window after the wait it shows; a key goes on to the next.
REFERENCE = r"""
import sys, tty
tty.setraw(0)
folder, waits = sys.argv[1], int(sys.argv[2])
for number in range(1, waits + 1):
    with open("%s/%03d.txt" % (folder, number), encoding="utf-8") as file:
        rows = file.read().split("\n")[:25]
    shown = "\x1b[?25l\x1b[H\x1b[2J" + "".join(
        "\x1b[%d;1H%s" % (row, text) for row, text in enumerate(rows, 1))
    sys.stdout.buffer.write((shown + "\x1b]2;reference %d\x07" % number).encode())
    sys.stdout.buffer.flush()
    sys.stdin.buffer.read(1)
"""


def keys_between_waits():
    """The xdotool steps that lead from each wait to the next: a line's characters go with the
    Enter that ends it."""
    runs, run = [], []
    for index, (args, _) in enumerate(STEPS):
        run.append(args)
        before_enter = index + 1 < len(STEPS) and STEPS[index + 1][0] == ["key", "Return"]
        if args[0] != "type" or not before_enter:
            runs.append(run)
            run = []
    return runs


def model(binary, work):
    """The display model's picture and text grid at every wait of the keys run headless."""
    screens = headless_screens(binary, work)
    waits = []
    for number in range(1, len(CURSORS) + 1):
        with open(os.path.join(screens, "%03d.txt" % number), encoding="utf-8") as file:
            text = file.read().split("\n")[:25]
        waits.append((gray_pixels(os.path.join(screens, "%03d.png" % number)), text))
    return screens, waits


def source_pixels(size):
    """For each pixel across a terminal cell of that size, the cell pixel it shows: the one under
    its centre."""
    return [(2 * target + 1) * CELL // (2 * size) for target in range(size)]


class Shot:
    def __init__(self, environment, window, path):
        subprocess.run(["import", "-window", str(window), path], env=environment, check=True,
                       timeout=TIMEOUT)
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True).stdout
        self.width, self.height = map(int, size.split())
        self.cell_width, self.cell_height = self.width // COLUMNS, self.height // ROWS
        self.gray = gray_pixels(path)

    def cell(self, pixels, row, column):
        """The rows of pixels of a cell, counting from 0."""
        left = column * self.cell_width
        return [pixels[(row * self.cell_height + y) * self.width + left:
                       (row * self.cell_height + y) * self.width + left + self.cell_width]
                for y in range(self.cell_height)]


def expected_lit(shot, picture, light):
    """The model's picture scaled to the terminal's cells, a byte per terminal pixel: 1 where the
    terminal shows its foreground."""
    xs = [column * CELL + x for column in range(COLUMNS)
          for x in source_pixels(shot.cell_width)][:shot.width]
    ys = [row * CELL + y for row in range(ROWS) for y in source_pixels(shot.cell_height)]
    lit = bytearray()
    for y in ys[:shot.height]:
        if y >= HEIGHT:
            lit += bytes(shot.width)
        else:
            lit += bytes(1 if picture[y * WIDTH + x] > 127 else 0 for x in xs)
    return bytes(lit)


def differing_cells(shot, reference, picture, text, cursor, light):
    """The cells, from (1, 1), that show neither the model's pixels nor xterm's character."""
    threshold = bytes((1 if value > 127 else 0) ^ light for value in range(256))
    shown = shot.gray.translate(threshold)
    wanted = expected_lit(shot, picture, light)
    differing = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            if cursor == (row + 1, column + 1):
                continue
            character = text[row][column] if row < len(text) else " "
            as_picture = shot.cell(shown, row, column) == shot.cell(wanted, row, column)
            as_character = character != " " and shot.cell(shot.gray, row, column) == \
                reference.cell(reference.gray, row, column)
            if not as_picture and not as_character:
                differing.append((row + 1, column + 1))
    return differing


def xterm(binary_and_arguments, environment, title, colours):
    foreground, background = colours
    return subprocess.Popen(
        ["xterm", "-ti", "vt340", "-geometry", f"{COLUMNS}x{ROWS}", "-b", "0",
         "-fg", foreground, "-bg", background, "-fa", "DejaVu Sans Mono", "-fs", "10",
         "-title", title, "-e", *binary_and_arguments],
        env=environment, stdin=subprocess.DEVNULL)


def focused_window(environment, title):
    found = xdotool(environment, "search", "--sync", "--onlyvisible", "--name", f"^{title}$")
    window = int(found.split()[0])
    xdotool(environment, "windowfocus", "--sync", str(window))
    return window


def reference_shots(environment, work, screens, colours):
    """What xterm shows for the model's text grid at each wait."""
    script = os.path.join(work, "reference.py")
    with open(script, "w", encoding="utf-8") as file:
        file.write(REFERENCE)
    terminal = xterm([sys.executable, script, screens, str(len(CURSORS))], environment,
                     "reference 0", colours)
    shots = []
    try:
        window = focused_window(environment, "reference 1")
        for number in range(1, len(CURSORS) + 1):
            if number > 1:
                xdotool(environment, "key", "--window", str(window), "space")
                xdotool(environment, "search", "--sync", "--name", f"^reference {number}$")
            shots.append(Shot(environment, window, os.path.join(work, f"reference{number}.png")))
    finally:
        terminal.kill()
        terminal.wait()
    return shots


def main():
    binary, mode = sys.argv[1], sys.argv[2]
    light = 1 if mode == "light" else 0
    with tempfile.TemporaryDirectory() as work:
        screens, waits = model(binary, work)
        server, display = start_server()
        environment = dict(os.environ, DISPLAY=display, LANG="C.UTF-8")
        environment.pop("WAYLAND_DISPLAY", None)
        environment.pop("LC_ALL", None)
        try:
            references = reference_shots(environment, work, screens, COLOURS[mode])
            terminal = xterm([binary, "--date", "12-31-2026", "--no-journal", "--printer",
                              "txt:" + os.path.join(work, "terminal.txt")],
                             environment, "couteau-sixel", COLOURS[mode])
            try:
                window = focused_window(environment, "couteau-sixel")
                steps = [[]] + keys_between_waits()
                for number, ((picture, text), reference, cursor, keys) in enumerate(
                        zip(waits, references, CURSORS, steps), 1):
                    for args in keys:
                        xdotool(environment, *args[:1], "--window", str(window), *args[1:])
                    deadline = time.monotonic() + TIMEOUT
                    while True:
                        shot = Shot(environment, window, os.path.join(work, "terminal.png"))
                        differing = differing_cells(shot, reference, picture, text, cursor,
                                                    light)
                        if not differing:
                            break
                        if time.monotonic() > deadline:
                            sys.exit(f"{mode} xterm, wait {number}: never showed the display "
                                     f"model: {len(differing)} cells differ, the first "
                                     f"{differing[:10]}")
                        time.sleep(0.2)
            finally:
                terminal.kill()
                terminal.wait()
        finally:
            server.terminate()
            server.wait()
    print("ok")


if __name__ == "__main__":
    main()
