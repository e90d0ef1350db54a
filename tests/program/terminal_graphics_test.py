#!/usr/bin/python3
"""The terminal front end's choice of graphics, in a pseudo-terminal that answers the device
attributes request itself: with sixel listed the picture comes as sixel images, without it (or
with no answer) as braille; the keys typed before the answer all arrive, in order; a stop gives
the terminal back. Without the sixel module, sixel asked for is refused at start, and sixel
chosen for the terminal gives way to braille, told once the terminal is given back."""

import os
import re
import shutil
import signal
import sys
import tempfile

import pexpect

from terminal_test import Screen, Stream

# Only a run that went wrong is waited for this long.
TIMEOUT = 60
QUESTION = b"\x1b[c"
SIXEL_IMAGE = b"\x1bPq"
CASES = [
    # options, the terminal's answer (None: it stays silent), sixel expected
    ([], b"\x1b[?63;1;2;4;6;9;15;22c", True),
    ([], b"\x1b[?62;1;2;6;22c", False),
    ([], None, False),
    # A string before the answer (here a clipboard's) is no key: the keys after it all arrive.
    ([], b"\x1b]52;c;aGVsbG8=\x07\x1b[?1;2c", False),
    # A cell larger than any screen holds keeps the braille, asked for or not.
    ([], b"\x1b[6;100000;100000t\x1b[?63;1;2;4;6c", False),
    (["--graphics", "sixel"], b"\x1b[6;20;513t\x1b[?63;4c", False),
    (["--graphics", "sixel"], None, True),
    (["--graphics", "braille"], b"\x1b[?63;1;2;4c", False),
]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(binary, options, answer, sixel, notice=None):
    child = pexpect.spawn(binary, ["--date", "12-31-2026", "--printer", "txt:/dev/null",
                                   "--no-journal"] + options,
                          dimensions=(26, 80), env=dict(os.environ, TERM="xterm"))
    what = f"{options} answering {answer!r}"
    shown = b""

    def expect(text):
        nonlocal shown
        child.expect_exact(text, timeout=TIMEOUT)
        shown += child.before + child.after

    try:
        # Typed before the program holds the terminal, the keys would be echoed by the terminal
        # itself, not read by the program: the program's own first step is to turn echo off.
        if not child.waitnoecho(timeout=TIMEOUT):
            fail(f"{what}: the program never took the terminal")
        if "braille" in options:
            # Not asked at all: the keys go straight to the first field.
            child.send(b"200\r")
        else:
            # Typed before the answer, a key's escape sequence among them: Backspace. The answer
            # goes with them, before the question comes: the program waits for it no longer
            # than a terminal takes, which a busy machine may not keep to.
            child.send(b"29\x7f00\r" + (answer or b""))
            expect(QUESTION)
        child.send(b"2000\r")
        expect(b"Oui/Non ?:")
        screen = Screen(80, 26)
        Stream(screen).feed(re.sub(rb"\x1bP.*?\x1b\\", b"", shown, flags=re.S))
        rows = screen.display
        if "Diamétre optique en mm..: 200 " not in rows[9] or "mm.: 2000 " not in rows[11]:
            fail(f"{what}: the keys typed meanwhile did not all arrive:\n" + "\n".join(rows))
        if b"?63;" in shown or b"?62;" in shown:
            fail(f"{what}: the answer was taken for keys")
        if (SIXEL_IMAGE in shown) != sixel:
            fail(f"{what}: {'no' if sixel else 'a'} sixel image was sent")
        if not sixel and "⠤".encode() not in shown:
            fail(f"{what}: the frame is not drawn in braille")
        # Stopped, it gives the terminal back with the cursor placed after images as before.
        child.kill(signal.SIGTERM)
        child.expect(pexpect.EOF, timeout=TIMEOUT)
        child.close()
        if child.signalstatus is not None or child.exitstatus != 143:
            fail(f"{what}: SIGTERM ended the run with {child.exitstatus}, {child.signalstatus}")
        if sixel and b"\x1b[?8452l" not in child.before:
            fail(f"{what}: the cursor mode after images is not given back")
        if notice and notice not in child.before.rsplit(b"\x1b[?1049l", 1)[-1]:
            fail(f"{what}: {notice!r} is not told after the terminal is given back: "
                 f"{child.before[-300:]!r}")
    except (pexpect.TIMEOUT, pexpect.EOF):
        fail(f"{what}: the keys never led to the next question; it showed {shown!r}")
    finally:
        if child.isalive():
            child.kill(signal.SIGKILL)
        child.close()


def check_missing_module(binary):
    with tempfile.TemporaryDirectory() as folder:
        alone = os.path.join(folder, "bin", "couteau")  # no lib/couteau beside it
        os.makedirs(os.path.dirname(alone))
        shutil.copy(binary, alone)
        child = pexpect.spawn(alone, ["--graphics", "sixel", "--no-journal"],
                              dimensions=(26, 80), env=dict(os.environ, TERM="xterm"))
        try:
            output = child.read().decode(errors="replace")
        except pexpect.TIMEOUT:
            child.kill(signal.SIGKILL)
            fail("--graphics sixel without its module: the run went on")
        child.close()
        lines = output.strip().splitlines()
        if child.exitstatus != 2 or len(lines) != 1 or "couteau_sixel" not in lines[0]:
            fail(f"--graphics sixel without its module: status {child.exitstatus}, "
                 f"output {output!r}")
        run(alone, [], b"\x1b[?63;1;2;4c", False, notice=b"drawn in braille")


def main():
    for options, answer, sixel in CASES:
        run(sys.argv[1], options, answer, sixel)
    check_missing_module(sys.argv[1])
    print("ok")


if __name__ == "__main__":
    main()
