#!/usr/bin/python3
"""The exact picture in a real terminal: couteau in xterm's VT340 emulation under a virtual X
server, the worked example typed with synthesised key events.

At the graph, every cell of the screenshot that holds no character of the display must show,
scaled back to 8x8, the display model's picture of the same keys run headless, pixel by pixel;
the cells of characters are drawn by xterm's own font and are left out.
"""

import os
import subprocess
import sys
import tempfile
import time

from window_test import STEPS, TIMEOUT, gray_pixels, model_picture, start_server, xdotool

WIDTH, HEIGHT, CELL = 640, 200, 8
COLUMNS, ROWS = 80, 26  # one row more than the display: an image on the last row would scroll


def model(binary, work):
    """The display model's picture at the graph, and its text grid."""
    picture = model_picture(binary, work)
    screens = os.path.join(work, "screens")
    last = sorted(name for name in os.listdir(screens) if name.endswith(".txt"))[-1]
    with open(os.path.join(screens, last), encoding="utf-8") as file:
        return picture, file.read().split("\n")[:25]


def samples(size):
    """For each of a cell's 8 pixels, the terminal pixel nearest-neighbour scaling puts it at."""
    chosen = {}
    for target in range(size):
        chosen.setdefault((2 * target + 1) * CELL // (2 * size), target)
    return [chosen[source] for source in range(CELL)]


def differing_cells(shot, width, height, picture, text):
    cell_width, cell_height = width // COLUMNS, height // ROWS
    xs, ys = samples(cell_width), samples(cell_height)
    differing = []
    for row in range(25):
        for column in range(80):
            if text[row][column] != " ":
                continue
            for y in range(CELL):
                for x in range(CELL):
                    expected = picture[(row * CELL + y) * WIDTH + column * CELL + x]
                    actual = shot[(row * cell_height + ys[y]) * width + column * cell_width
                                  + xs[x]]
                    if (expected > 127) != (actual > 127):
                        differing.append((row + 1, column + 1))
                        break
                else:
                    continue
                break
    return differing


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        picture, text = model(binary, work)
        server, display = start_server()
        environment = dict(os.environ, DISPLAY=display)
        environment.pop("WAYLAND_DISPLAY", None)
        terminal = subprocess.Popen(
            ["xterm", "-ti", "vt340", "-geometry", f"{COLUMNS}x{ROWS}", "-b", "0",
             "-bg", "black", "-fg", "white", "-fa", "DejaVu Sans Mono", "-fs", "10",
             "-title", "couteau-sixel", "-e", binary, "--date", "12-31-2026", "--no-journal",
             "--printer", "txt:" + os.path.join(work, "terminal.txt")],
            env=environment, stdin=subprocess.DEVNULL)
        try:
            found = xdotool(environment, "search", "--sync", "--onlyvisible", "--name",
                            "^couteau-sixel$")
            window = int(found.split()[0])
            xdotool(environment, "windowfocus", "--sync", str(window))
            for args, _ in STEPS:
                xdotool(environment, *args[:1], "--window", str(window), *args[1:])

            shot_file = os.path.join(work, "terminal.png")
            deadline = time.monotonic() + TIMEOUT
            while True:
                subprocess.run(["import", "-window", str(window), shot_file], env=environment,
                               check=True, timeout=TIMEOUT)
                size = subprocess.run(["identify", "-format", "%w %h", shot_file],
                                      check=True, capture_output=True, text=True).stdout
                width, height = map(int, size.split())
                differing = differing_cells(gray_pixels(shot_file), width, height, picture, text)
                if not differing:
                    break
                if time.monotonic() > deadline:
                    sys.exit(f"xterm never showed the display model's picture: "
                             f"{len(differing)} cells differ, the first {differing[:10]}")
                time.sleep(0.2)
        finally:
            terminal.kill()
            terminal.wait()
            server.terminate()
            server.wait()
    print("ok")


if __name__ == "__main__":
    main()
