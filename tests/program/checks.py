"""What the Python tests share: a failed check ends the test with its message."""

import sys


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
