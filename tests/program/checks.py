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


def sleeping_call(pid):
    """The fields of /proc/PID/syscall while the process sleeps in a system call, the call's
    number first, its arguments after; None otherwise."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        with open("/proc/%d/syscall" % pid, encoding="ascii") as call:
            fields = call.read().split()
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None
    return fields if state == "S" and len(fields) >= 4 else None


def polls_without_limit(pid):
    """Whether the process sleeps in a poll with no time limit: where the program waits for its
    next key or event, and for nothing else. Told by the call it sleeps in, poll (7) or ppoll
    (271) on x86-64, since the kernel's function of the wait is named otherwise from one kernel
    to the next (do_sys_poll, poll_schedule_timeout)."""
    fields = sleeping_call(pid)
    # poll's timeout of -1 milliseconds, or ppoll's null timeout.
    return fields is not None and fields[0] in ("7", "271") and fields[3] in ("0xffffffff", "0x0")


def waits_for_lock(pid):
    """Whether the process sleeps in flock (73 on x86-64), for a lock another process holds."""
    fields = sleeping_call(pid)
    return fields is not None and fields[0] == "73"


def waits_to_open(pid):
    """Whether the process sleeps in open or openat (2, 257 on x86-64): where the opening of a
    named pipe waits for its writer."""
    fields = sleeping_call(pid)
    return fields is not None and fields[0] in ("2", "257")
