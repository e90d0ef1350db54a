#!/usr/bin/python3
"""The window front end under a virtual X server.

The worked example is typed into `couteau --window` with synthesised key events; the
screenshot of the graph screen must be the display model's picture of the same keys run
headless, each window pixel the model's pixel under its centre. While the program waits there
it holds at most 40 MB and 30 shared libraries, and neither takes CPU time nor wakes up while
screenshots are taken; resized, the window shows the picture stretched over it by the same
rule, and stays as quiet. Then the window is closed as a window manager would close it, and
the run must end with status 0. Ctrl+C in the window and the stop signals end the run with
their statuses; a display that goes under the run ends it with one line and status 3. Without
a display, or with one that no server answers, --window must say so in one line and exit with
status 2.
"""

import atexit
import ctypes
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

from checks import polls_without_limit

WIDTH, HEIGHT = 640, 200
START_WIDTH, START_HEIGHT = 1280, 800
# Only a run that went wrong is waited for this long.
TIMEOUT = 60

# What the window may take while it waits at a screen.
MAX_RESIDENT_KB = 40 * 1024
MAX_LIBRARIES = 30
# Libraries of a GL stack, which a two-colour picture has no use for.
GL_LIBRARIES = re.compile(r"^lib(GL|EGL|GLX|gbm|LLVM|glapi|vulkan)|_dri\.so")
# The system calls in which a thread waits for events or for another thread (x86-64 numbers):
# poll, select, futex, epoll_wait, pselect6, ppoll, epoll_pwait, epoll_pwait2, futex_waitv.
WAITING_CALLS = {7, 23, 202, 232, 270, 271, 281, 441, 449}

# The sizes the window is given in turn: stretched unevenly, shrunk below the picture (some of
# its pixels fall out), one to one, nearly the whole screen, and back to the start.
SIZES = [(1000, 333), (333, 111), (640, 200), (1399, 899), (START_WIDTH, START_HEIGHT)]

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


def headless_screens(binary, work):
    """The steps' keys run headless: the folder of the display model's screens at every wait."""
    keys = os.path.join(work, "keys.txt")
    with open(keys, "w", encoding="utf-8") as file:
        file.write("".join(text for _, text in STEPS))
    screens = os.path.join(work, "screens")
    subprocess.run([binary, "--keys", keys, "--screens", screens, "--date", "12-31-2026",
                    "--printer", "txt:" + os.path.join(work, "paper.txt")],
                   check=True, timeout=TIMEOUT)
    return screens


def model_picture(binary, work):
    screens = headless_screens(binary, work)
    last = sorted(name for name in os.listdir(screens) if name.endswith(".png"))[-1]
    return gray_pixels(os.path.join(screens, last))


def stretched(picture, width, height):
    """The picture stretched over a window of that size: each window pixel shows the picture's
    pixel under the window pixel's centre."""
    columns = [(2 * x + 1) * WIDTH // (2 * width) for x in range(width)]
    rows = []
    for y in range(height):
        source = (2 * y + 1) * HEIGHT // (2 * height)
        line = picture[source * WIDTH:(source + 1) * WIDTH]
        rows.append(bytes(line[column] for column in columns))
    return b"".join(rows)


def screenshot(environment, window, shot, width, height):
    subprocess.run(["import", "-window", str(window), shot], env=environment, check=True,
                   timeout=TIMEOUT)
    return gray_pixels(shot, f"{width}x{height}")


def wait_for_picture(environment, window, shot, picture, width, height, what):
    """Until the window's screenshot is the picture stretched over it: the screen is drawn.
    Gives that screenshot."""
    expected = stretched(picture, width, height)
    deadline = time.monotonic() + TIMEOUT
    while True:
        actual = screenshot(environment, window, shot, width, height)
        if actual == expected:
            return expected
        if time.monotonic() > deadline:
            differing = sum(a != b for a, b in zip(actual, expected))
            sys.exit(f"{what}: the window never showed the display model's picture at "
                     f"{width}x{height}: {differing} of {len(expected)} pixels differ, "
                     f"screenshot {len(actual)} bytes")
        time.sleep(0.2)


def waiting_for_events(pid, task):
    """Whether the thread sleeps in a call that waits for events."""
    try:
        with open(f"/proc/{pid}/task/{task}/stat", encoding="ascii") as file:
            state = file.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/task/{task}/syscall", encoding="ascii") as file:
            call = file.read().split()[0]
    except FileNotFoundError:  # a thread that has just ended
        return True
    return state == "S" and call.isdigit() and int(call) in WAITING_CALLS


def wait_until_waiting(pid, what):
    """Until every thread of the program waits for events: its quiet point at a screen."""
    deadline = time.monotonic() + TIMEOUT
    while not all(waiting_for_events(pid, task) for task in os.listdir(f"/proc/{pid}/task")):
        if time.monotonic() > deadline:
            sys.exit(f"{what}: the program never came to wait for events")
        time.sleep(0.01)


def check_footprint(pid, what):
    """The resident memory and the shared libraries mapped."""
    with open(f"/proc/{pid}/status", encoding="ascii") as file:
        resident_kb = int(re.search(r"^VmRSS:\s+(\d+) kB", file.read(), re.M).group(1))
    with open(f"/proc/{pid}/maps", encoding="ascii") as file:
        libraries = {os.path.basename(fields[5]) for fields in map(str.split, file)
                     if len(fields) >= 6 and re.search(r"\.so(\.|$)", fields[5])}
    gl = sorted(name for name in libraries if GL_LIBRARIES.search(name))
    if gl:
        sys.exit(f"{what}: the window maps a GL stack: {gl}")
    if len(libraries) > MAX_LIBRARIES:
        sys.exit(f"{what}: the window maps {len(libraries)} shared libraries, more than "
                 f"{MAX_LIBRARIES}: {sorted(libraries)}")
    if resident_kb > MAX_RESIDENT_KB:
        sys.exit(f"{what}: the window holds {resident_kb} kB, more than {MAX_RESIDENT_KB} kB")


def activity(pid):
    """The CPU time the program has taken (clock ticks) and how often its threads were switched
    out, each time they slept or were preempted."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    switches = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status", encoding="ascii") as file:
            switches += sum(int(count) for count in
                            re.findall(r"^\w*ctxt_switches:\s+(\d+)", file.read(), re.M))
    return ticks, switches


def check_waiting(pid, take_screenshot, expected, what):
    """At the screen the program waits at: its footprint, then no CPU time taken and no thread
    woken while screenshots are taken, each the picture it showed."""
    wait_until_waiting(pid, what)
    check_footprint(pid, what)
    before = activity(pid)
    for _ in range(3):
        if take_screenshot() != expected:
            sys.exit(f"{what}: the picture changed while the program waited")
    after = activity(pid)
    if after != before:
        sys.exit(f"{what}: waiting, the program took CPU time or woke up while screenshots "
                 f"were taken: (ticks, switches) {before} then {after}")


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


def stop_server(server):
    if server.poll() is None:
        server.terminate()
        server.wait()


def start_server():
    read_end, write_end = os.pipe()
    # Without -noreset the server starts over whenever its last client leaves, and drops a
    # client that connects meanwhile: the program, just after an xdotool.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1400x900x24", "-nolisten", "tcp", "-noreset"],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    # A failed check ends the test at once: the server, which holds its output, goes with it.
    atexit.register(stop_server, server)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        sys.exit("Xvfb did not start")
    return server, ":" + number


def stale_displays():
    """The displays that no server of this machine holds, as DISPLAY is left after an ssh
    session ends."""
    for number in range(1000, 2000):
        if not any(os.path.exists(path % number)
                   for path in ("/tmp/.X%d-lock", "/tmp/.X11-unix/X%d")):
            yield ":%d" % number


def silent_server():
    """A display whose socket takes the connection and never answers, and its number: one that
    another run of the tests, doing the same at once, has not taken."""
    for display in stale_displays():
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            silent.bind("\0/tmp/.X11-unix/X" + display[1:])
        except OSError:
            silent.close()
            continue
        silent.listen()
        return silent, display
    sys.exit("no display number is free")


def check_stale_display(binary):
    """No server; then a server that takes the connection and never answers."""
    base = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}

    def refused(what, display):
        try:
            result = subprocess.run([binary, "--window", "--no-journal"],
                                    env=dict(base, DISPLAY=display),
                                    capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                    timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            sys.exit(f"DISPLAY={display}, {what}: the run went on")
        lines = result.stderr.strip().splitlines()
        if result.returncode != 2 or len(lines) != 1 or display not in lines[0]:
            sys.exit(f"DISPLAY={display}, {what}: status {result.returncode}, "
                     f"stderr {result.stderr!r}")

    display = next(stale_displays())
    refused("no server", display)
    silent, display = silent_server()
    with silent:
        refused("a server that never answers", display)


def xdotool(environment, *args):
    return subprocess.run(["xdotool", *args], env=environment, check=True, capture_output=True,
                          text=True, timeout=TIMEOUT).stdout


def start_window(binary, environment, paper):
    """The program in a window, and its window once shown on the screen."""
    program = subprocess.Popen([binary, "--window", "--date", "12-31-2026", "--no-journal",
                                "--printer", "txt:" + paper],
                               env=environment, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    deadline = time.monotonic() + TIMEOUT
    while True:
        # Found only once mapped: a window can be given the focus then, not before.
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                               env=environment, capture_output=True, text=True,
                               timeout=TIMEOUT).stdout.split()
        if found:
            return program, found[0]
        if program.poll() is not None:
            sys.exit(f"the run ended before its window showed: status {program.returncode}, "
                     f"stderr {program.stderr.read()!r}")
        if time.monotonic() > deadline:
            program.kill()
            sys.exit("the window never showed")
        time.sleep(0.05)


def check_stops(binary, environment, work):
    for how, status in (("SIGTERM", 143), ("SIGINT", 130), ("SIGHUP", 129), ("Ctrl+C", 130)):
        program, window = start_window(binary, environment, os.path.join(work, "stops.txt"))
        if how == "Ctrl+C":
            xdotool(environment, "windowfocus", "--sync", window)
            xdotool(environment, "key", "ctrl+c")
        else:
            program.send_signal(signal.Signals[how])
        try:
            got = program.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            program.kill()
            sys.exit(f"{how} did not end the run in the window")
        if got != status:
            sys.exit(f"{how} ended the run in the window with status {got} instead of {status}")


def check_display_lost(binary, work):
    """The display goes as soon as the window is there, the run still opening it or not, and
    once the run waits for a key in it."""
    for when in ("as the window opens", "while the run waits"):
        server, display = start_server()
        environment = dict(os.environ, DISPLAY=display)
        environment.pop("WAYLAND_DISPLAY", None)
        program, _ = start_window(binary, environment, os.path.join(work, "lost.txt"))
        if when == "while the run waits":
            deadline = time.monotonic() + TIMEOUT
            while not polls_without_limit(program.pid):
                if time.monotonic() > deadline:
                    program.kill()
                    sys.exit("the run in the window never waited for a key")
                time.sleep(0.01)
        server.terminate()
        server.wait()
        try:
            status = program.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            program.kill()
            sys.exit(f"the run went on after its display went {when}")
        lines = program.stderr.read().strip().splitlines()
        if (status != 3 or len(lines) != 1 or not lines[0].startswith("couteau: ")
                or display not in lines[0]):
            sys.exit(f"a display that went {when}: status {status}, stderr {lines!r}")


def check_without_display(binary):
    """No display named, or DISPLAY left empty: one line saying neither is set."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for how, extra in (("unset", {}), ("empty", {"DISPLAY": ""})):
        result = subprocess.run([binary, "--window"], env=dict(environment, **extra),
                                capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                timeout=TIMEOUT)
        lines = result.stderr.strip().splitlines()
        if result.returncode != 2 or len(lines) != 1 or "DISPLAY" not in lines[0]:
            sys.exit(f"DISPLAY {how}: status {result.returncode}, stderr {result.stderr!r}")


def main():
    binary = sys.argv[1]
    check_without_display(binary)
    check_stale_display(binary)
    with tempfile.TemporaryDirectory() as work:
        picture = model_picture(binary, work)
        server, display = start_server()
        environment = dict(os.environ, DISPLAY=display)
        environment.pop("WAYLAND_DISPLAY", None)
        program, window = start_window(binary, environment, os.path.join(work, "window.txt"))
        try:
            def xdotool(*args):
                return subprocess.run(["xdotool", *args], env=environment, check=True,
                                      capture_output=True, text=True,
                                      timeout=TIMEOUT).stdout

            window = int(window)
            xdotool("windowfocus", "--sync", str(window))
            for args, _ in STEPS:
                xdotool(*args[:1], "--window", str(window), *args[1:])

            shot = os.path.join(work, "window.png")
            expected = wait_for_picture(environment, window, shot, picture, START_WIDTH,
                                        START_HEIGHT, "the graph screen")
            check_waiting(program.pid, lambda: screenshot(environment, window, shot, START_WIDTH,
                                                          START_HEIGHT),
                          expected, "the graph screen")
            for width, height in SIZES:
                xdotool("windowsize", "--sync", str(window), str(width), str(height))
                expected = wait_for_picture(environment, window, shot, picture, width, height,
                                            f"resized to {width}x{height}")
            check_waiting(program.pid, lambda: screenshot(environment, window, shot, *SIZES[-1]),
                          expected, "the graph screen after the resizes")

            close_window(display, window)
            status = program.wait(timeout=TIMEOUT)
            if status != 0:
                sys.exit(f"closing the window ended the run with status {status}")
            check_stops(binary, environment, work)
        finally:
            if program.poll() is None:
                program.kill()
            server.terminate()
            server.wait()
        check_display_lost(binary, work)


if __name__ == "__main__":
    main()
