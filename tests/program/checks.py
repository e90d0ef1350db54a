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
    next key or event, and for nothing else. Told by the call it sleeps in, poll (7) or ppoll
    (271) on x86-64, since the kernel's function of the wait is named otherwise from one kernel
    to the next (do_sys_poll, poll_schedule_timeout)."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid, encoding="ascii") as call:
            fields = call.read().split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False
    if state != "S" or len(fields) < 4 or fields[0] not in ("7", "271"):
        return False
    # poll's timeout of -1 milliseconds, or ppoll's null timeout.
    return fields[3] in ("0xffffffff", "0x0")
