#!/usr/bin/python3
"""The window front end under a virtual X server.

The worked example is typed into `couteau --window` with synthesised key events; the
screenshot of the graph screen, scaled back to 640x200, must be the display model's picture of
the same keys run headless, pixel by pixel. Then the window is closed as a window manager
would close it, and the run must end with status 0. Without a display, --window must say so
in one line and exit with status 2.
"""

import ctypes
import os
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 640, 200
SCALE_X, SCALE_Y = 2, 4
TIMEOUT = 30

# (xdotool arguments, key-file text) for each step of the worked example, then "V" for the
# results, a key to leave the table: the graph screen then waits for a key.
STEPS = [
    (["type", "200"], "200"), (["key", "Return"], "\n"),
    (["type", "2000"], "2000"), (["key", "Return"], "\n"),
    (["key", "Return"], "\n"), (["type", "o"], "o"),
] + [
    step
    for reading in "10.15 11.30 12.75 14.19 10.17 11.32 12.77 14.21".split()
    for step in ((["type", reading], reading), (["key", "Return"], "\n"))
] + [(["type", "V"], "V"), (["key", "space"], " ")]


def gray_pixels(image_file, size=None):
    args = ["convert", image_file]
    if size:
        args += ["-crop", size + "+0+0"]
    return subprocess.run(args + ["-depth", "8", "gray:-"], check=True,
                          capture_output=True).stdout


def model_picture(binary, work):
    keys = os.path.join(work, "keys.txt")
    with open(keys, "w", encoding="utf-8") as file:
        file.write("".join(text for _, text in STEPS))
    screens = os.path.join(work, "screens")
    subprocess.run([binary, "--keys", keys, "--screens", screens, "--date", "12-31-2026",
                    "--printer", "txt:" + os.path.join(work, "paper.txt")],
                   check=True, timeout=TIMEOUT)
    last = sorted(name for name in os.listdir(screens) if name.endswith(".png"))[-1]
    return gray_pixels(os.path.join(screens, last))


def scaled(picture):
    rows = []
    for y in range(HEIGHT):
        row = bytes(value for value in picture[y * WIDTH:(y + 1) * WIDTH]
                    for _ in range(SCALE_X))
        rows.extend([row] * SCALE_Y)
    return b"".join(rows)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                ("pad", ctypes.c_long * 12)]


def close_window(display_name, window):
    """Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window."""
    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(display_name.encode())
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = window
    event.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)


def start_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1400x900x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def check_without_display(binary):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([binary, "--window"], env=environment, capture_output=True,
                            text=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT)
    lines = result.stderr.strip().splitlines()
    if result.returncode != 2 or len(lines) != 1:
        sys.exit(f"without a display: status {result.returncode}, stderr {result.stderr!r}")


def main():
    binary = sys.argv[1]
    check_without_display(binary)
    with tempfile.TemporaryDirectory() as work:
        expected = scaled(model_picture(binary, work))
        server, display = start_server()
        environment = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        environment.pop("WAYLAND_DISPLAY", None)
        program = subprocess.Popen([binary, "--window", "--date", "12-31-2026", "--no-journal",
                                    "--printer", "txt:" + os.path.join(work, "window.txt")],
                                   env=environment, stdin=subprocess.DEVNULL)
        try:
            def xdotool(*args):
                return subprocess.run(["xdotool", *args], env=environment, check=True,
                                      capture_output=True, text=True,
                                      timeout=TIMEOUT).stdout

            window = int(xdotool("search", "--sync", "--name", "^couteau$").split()[0])
            xdotool("windowfocus", "--sync", str(window))
            for args, _ in STEPS:
                xdotool(*args[:1], "--window", str(window), *args[1:])

            shot = os.path.join(work, "window.png")
            deadline = time.monotonic() + TIMEOUT
            while True:
                subprocess.run(["import", "-window", str(window), shot], env=environment,
                               check=True, timeout=TIMEOUT)
                actual = gray_pixels(shot, f"{WIDTH * SCALE_X}x{HEIGHT * SCALE_Y}")
                if actual == expected:
                    break
                if time.monotonic() > deadline:
                    differing = sum(a != b for a, b in zip(actual, expected))
                    sys.exit(f"the window never showed the display model's picture: "
                             f"{differing} of {len(expected)} pixels differ, "
                             f"screenshot {len(actual)} bytes")
                time.sleep(0.2)

            close_window(display, window)
            status = program.wait(timeout=TIMEOUT)
            if status != 0:
                sys.exit(f"closing the window ended the run with status {status}")
        finally:
            if program.poll() is None:
                program.kill()
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
