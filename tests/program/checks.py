"""What the Python tests share: a failed check ends the test with its message; what a process
of the program is doing, as the kernel tells it."""

import sys


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def sleeps_in(pid, function):
    """Whether the process sleeps in that function of the kernel, or one named after it (newer
    kernels write to a pipe in anon_pipe_write)."""
    try:
        with open("/proc/%d/wchan" % pid, encoding="ascii") as wchan:
            return wchan.read().endswith(function)
    except FileNotFoundError:
        return False


def polls_without_limit(pid):
    """Whether the process sleeps in a poll with no time limit: where the program waits for its
    next key or event, and for nothing else."""
    if not sleeps_in(pid, "do_sys_poll"):
        return False
    try:
        with open("/proc/%d/syscall" % pid, encoding="ascii") as call:
            arguments = call.read().split()[1:]
    except FileNotFoundError:
        return False
    # poll's timeout of -1 milliseconds, or ppoll's null timeout.
    return len(arguments) > 2 and arguments[2] in ("0xffffffff", "0x0")
