#!/usr/bin/python3
"""couteau in a pseudo-terminal, driven as a user drives it.

The worked example is typed step by step. After each step the terminal must show what the
display model holds after the same keys run headless: the same characters in every cell,
except that a blank cell may show braille where it has lit pixels. Some rows are also checked
as the user reads them. Then the ways of stopping the run from outside, also while the printer
blocks: each must end the run at once with its status and give the terminal back as it was,
and nothing more goes to the printer. A printer whose reader goes is a printer fault, and a
terminal that cannot place the cursor is refused.
"""

import fcntl
import os
import resource
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

import pexpect
import pyte

from checks import polls_without_limit, sleeps_in

# Only a run that went wrong is waited for this long.
TIMEOUT = 60
BRAILLE = range(0x2800, 0x2900)

F3, UP, LEFT, ESC = "\x1bOR", "\x1b[A", "\x1b[D", "\x1b"
HIDDEN = "cursor hidden"
SUMMARY_MENU = (25, 1, " I>mprimer et visualiser       V>isualiser      R>entrer de nouvelles "
                "données")
RESULTS_MENU = (1, 1, "Vous pouvez: R>entrer de nouvelles données (diamétre et rayon de courbure)")
SUMMARY = [
    (8, 17, "Zone 4:   14.19"), (15, 17, "Zone 4:   14.21"),
    (19, 28, "-* RESUME DES CALCULS *-"),
    (21, 3, "P1: Lambda/ 41.7    P2: Lambda/ 83.4    P3: Lambda/ 92.7    P4: Lambda/110.6"),
    (23, 3, "Parabole de la meilleure de type 4  -> Precision:Lambda/110.6"),
    SUMMARY_MENU, HIDDEN]
RULE = "+----------" * 5 + "+"
TABLE = [
    (1, 1, RULE), (2, 1, "│   Zones  │     1    │     2    │     3    │     4    │"), (3, 1, RULE),
    (4, 1, "│    Hx    │   36.000 │   66.000 │   83.000 │  100.000 │"),
    (12, 1, "│  M D1 D2 │   10.160 │   11.310 │   12.760 │   14.200 │"),
    (18, 1, "│Lb*f*10^3µ│   -0.013 │    0.110 │   -0.298 │    0.298 │"),
    (22, 1, "│   û*10^6 │    0.013 │   -0.110 │    0.298 │   -0.298 │"), (23, 1, RULE), HIDDEN]
GRAPH = [
    (1, 8, "0"), (1, 24, "H1"), (1, 39, "H2"), (1, 47, "H3"), (1, 56, "H4"),
    (5, 58, "Demi Profil de l'onde"), (7, 59, "hauteurs amplifiées "),
    (15, 59, "Plus grand écart:"), (17, 63, "   5.06 nm"),
    (19, 13, "-* Aberrations transversales réduites *-"), (20, 59, "Miroir taillé à:"),
    (21, 5, "+p"), (23, 6, "O"), (23, 66, "%110.65"), (24, 5, "-p"),
    # (first row, last row, first column, last column, fewest braille cells): the frames, the
    # profile and its fill, the aberrations and their limits.
    ("braille", 2, 18, 7, 57, 150), ("braille", 20, 25, 7, 57, 50), HIDDEN]
RESULTS_MENU = [
    (1, 1, "Vous pouvez: R>entrer de nouvelles données (diamétre et rayon de courbure)"),
    (2, 1, "             I>mprimer le bulletin"), (3, 1, "             V>isualiser encore"),
    HIDDEN]
READING_ROWS = [5, 6, 7, 8, 12, 13, 14, 15]
READINGS = "10.15 11.30 12.75 14.19 10.17 11.32 12.77 14.21".split()
# The worked example typed at once, then the printing asked for at the summary menu.
WORKED_EXAMPLE = "200\r2000\r\ro" + "".join(reading + "\r" for reading in READINGS)
PRINT = "IRef. 12\r"


def line(typed, checks):
    return typed + "\r", typed + "\n", checks


# (bytes typed at the terminal, the same keys in a key file, what the terminal then shows
# besides the display model: rows as (row, column, text), the cursor, braille).
STEPS = [
    ("", "", [(3, 12, "-* Evaluation de la Précision d'un Miroir Parabolique *-"),
              (5, 17, "par rapport à la longueur d'onde de la lumiére"),
              (10, 4, "Diamétre optique en mm..:"), (12, 4, "Rayon de courbure en mm.:"),
              ("braille", 1, 8, 1, 80, 150), ("cursor", 10, 30)]),
    line("200", [(10, 4, "Diamétre optique en mm..: 200"), ("cursor", 12, 30)]),
    line("2000", [(12, 4, "Rayon de courbure en mm.: 2000"),
                  (14, 4, "Entrer vos Hx  Oui/Non ?: "), ("cursor", 14, 30)]),
    line("", [(15, 21, "-* Valeurs des Hx et Hm des 4 zones *-"),
              ("braille", 14, 16, 20, 60, 60),
              (18, 1, "H1 : 36.00          H2 : 66.00          H3 : 83.00          H4 :100.00"),
              (20, 1, "Hm1: 18.00          Hm2: 51.00          Hm3: 74.50          Hm4: 91.50"),
              (24, 32, "VALIDATION o/n ?"), HIDDEN]),
    ("o", "o", [(2, 20, "-* Valeur des relevés au foucaultage *-"), ("braille", 1, 3, 19, 60, 60),
                (5, 3, "Diamétre 1:   Zone 1:"), (12, 3, "Diamétre 2:   Zone 1:"),
                ("cursor", 5, 27)]),
] + [
    line(READINGS[i], [(READING_ROWS[i], 17, "Zone %d:   %s" % (i % 4 + 1, READINGS[i])),
                       ("cursor", READING_ROWS[i + 1], 27)])
    for i in range(7)
] + [
    line(READINGS[7], SUMMARY),
    # In a menu, F3 (ESC O R), the arrows and Esc are keys of no choice: they change nothing.
    (F3, "{F3}", SUMMARY), (UP + LEFT, "{Up}{Left}", SUMMARY), (ESC, "{Esc}", SUMMARY),
    ("V", "V", TABLE),
    (" ", " ", GRAPH),
    (" ", " ", RESULTS_MENU),
    (F3, "{F3}", RESULTS_MENU), (UP, "{Up}", RESULTS_MENU),
    # An ignored key shows nothing to wait for: the next choice shows that it did nothing.
    ("V", "V", TABLE),
]


class Screen(pyte.Screen):
    """A pyte screen that also knows REP (CSI n b), which curses uses on xterm."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.last_drawn = " "

    def draw(self, data):
        super().draw(data)
        if data:
            self.last_drawn = data[-1]

    def repeat_last(self, count=1):
        super().draw(self.last_drawn * max(count, 1))


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last")


class Terminal:
    def __init__(self, binary, lines=25, columns=80, printer="txt:/dev/null", **env):
        self.screen = Screen(columns, lines)
        self.stream = Stream(self.screen)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="", **env)
        self.child = pexpect.spawn(binary, ["--date", "12-31-2026", "--printer", printer,
                                            "--no-journal"],
                                   dimensions=(lines, columns), env=env, preexec_fn=as_a_shell)

    def rows(self):
        return list(self.screen.display)

    def pump(self, wait):
        try:
            self.stream.feed(self.child.read_nonblocking(65536, timeout=wait))
        except pexpect.TIMEOUT:
            pass
        except pexpect.EOF:
            return False
        return True

    def drain(self):
        """Reads all the run has written so far: the number of bytes, None once it has ended."""
        taken = 0
        try:
            while True:
                chunk = self.child.read_nonblocking(65536, timeout=0)
                taken += len(chunk)
                self.stream.feed(chunk)
        except pexpect.TIMEOUT:
            return taken
        except pexpect.EOF:
            return None

    def took_all_typed(self):
        """Whether the run has read every byte typed: its terminal holds none to be read (the
        poll also hands it what is still on its way)."""
        try:
            terminal = os.open("/proc/%d/fd/0" % self.child.pid,
                               os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            return False
        try:
            return not select.select([terminal], [], [], 0)[0]
        finally:
            os.close(terminal)

    def waits_for_key(self):
        """Whether the run has taken every key typed and sleeps in its wait for the next. It
        waits with a time limit for the rest of an escape sequence or the terminal's answers."""
        return self.took_all_typed() and polls_without_limit(self.child.pid)

    def wait_until(self, condition, what):
        """Until the condition holds, reading what the run writes meanwhile: for the state of
        a process or a file; a screen is waited for with wait_quiet."""
        deadline = time.monotonic() + TIMEOUT
        while not condition():
            if time.monotonic() > deadline:
                self.fail("timed out waiting for", what)
            if not self.pump(0.1) and not condition():
                self.fail("the run ended while waiting for", what)

    def wait_quiet(self, condition, what, asleep=None):
        """Until the run sleeps where it waits (for a key, unless asleep says otherwise), all
        it wrote before is read, and what the terminal then shows passes the condition."""
        asleep = asleep or self.waits_for_key
        deadline = time.monotonic() + TIMEOUT
        while True:
            quiet = asleep()
            # A byte read after the run was seen asleep may belong to a later screen.
            taken = self.drain()
            if quiet and taken == 0 and condition():
                return
            if taken is None:
                self.fail("the run ended while waiting for", what)
            if time.monotonic() > deadline:
                self.fail("timed out waiting for", what)
            if taken == 0:
                self.pump(0.05)

    def fail(self, why, what):
        cursor = self.screen.cursor
        fail("%s %s\nThe terminal shows, cursor %s at row %d, column %d:\n%s" %
             (why, what() if callable(what) else what, "hidden" if cursor.hidden else "visible",
              cursor.y + 1, cursor.x + 1, "\n".join(self.rows())))

    def wait_for_row(self, row, text):
        self.wait_quiet(lambda: text in self.rows()[row - 1], repr(text) + " on row " + str(row))

    def resize(self, lines, columns):
        self.screen.resize(lines, columns)
        self.child.setwinsize(lines, columns)

    def send(self, text):
        self.child.send(text.encode("utf-8"))

    def ended(self, meanwhile=lambda: None):
        """The exit status (or the signal, negated) and the terminal modes, once the run has
        ended and all it wrote is read; meanwhile is called while waiting."""
        self.wait_until(lambda: meanwhile() or not self.child.isalive(), "the end of the run")
        while self.pump(0.1):
            pass
        modes = termios.tcgetattr(self.child.child_fd)
        self.child.close()
        if self.child.signalstatus is not None:
            return -self.child.signalstatus, modes
        return self.child.exitstatus, modes


def as_a_shell():
    """The signals as a shell leaves them, not as Python does; and a signal that dumps a core
    leaves none behind."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def headless_grid(binary, work, keys):
    """The display after the keys, as the headless front end leaves it."""
    key_file = os.path.join(work, "keys.txt")
    with open(key_file, "w", encoding="utf-8") as file:
        file.write(keys)
    screens = os.path.join(work, "screens")
    subprocess.run(["rm", "-rf", screens], check=True)
    subprocess.run([binary, "--keys", key_file, "--screens", screens, "--date", "12-31-2026",
                    "--printer", "txt:/dev/null"], check=True, timeout=TIMEOUT)
    last = sorted(name for name in os.listdir(screens) if name.endswith(".txt"))[-1]
    with open(os.path.join(screens, last), encoding="utf-8") as file:
        return file.read().split("\n")[:25]


def shows(terminal_rows, grid):
    for shown, held in zip(terminal_rows, grid):
        for cell, expected in zip(shown, held):
            if cell != expected and not (expected == " " and ord(cell) in BRAILLE):
                return False
    return True


def braille_cells(rows, first_row, last_row, first_column, last_column):
    return sum(1 for row in rows[first_row - 1:last_row]
               for cell in row[first_column - 1:last_column] if ord(cell) in BRAILLE)


def failed_check(terminal, checks):
    """The first of the checks that the terminal does not pass, or None."""
    rows = terminal.rows()
    cursor = terminal.screen.cursor
    for check in checks:
        if check == HIDDEN:
            good = cursor.hidden
        elif check[0] == "cursor":
            good = not cursor.hidden and (cursor.y + 1, cursor.x + 1) == check[1:]
        elif check[0] == "braille":
            good = braille_cells(rows, *check[1:5]) >= check[5]
        else:
            row, column, text = check
            good = rows[row - 1][column - 1:column - 1 + len(text)] == text
        if not good:
            return check
    return None


def check_worked_example(binary, work):
    terminal = Terminal(binary)
    keys = ""
    grids = []
    for step, (typed, key_text, checks) in enumerate(STEPS):
        terminal.send(typed)
        keys += key_text
        grid = headless_grid(binary, work, keys)
        terminal.wait_quiet(
            lambda: shows(terminal.rows(), grid) and failed_check(terminal, checks) is None,
            lambda: "step %d %r: %r, and the display model holds:\n%s" %
            (step, typed, failed_check(terminal, checks), "\n".join(grid)))
        grids.append(grid)
    # Ignored keys leave the screen as it stood.
    for step, (typed, _, _) in enumerate(STEPS):
        if typed in (F3, UP + LEFT, ESC, UP) and grids[step] != grids[step - 1]:
            fail("%r changed the screen:\n%s" % (typed, "\n".join(grids[step])))
    terminal.child.kill(signal.SIGTERM)
    check_given_back(terminal, 143, "SIGTERM")


def check_given_back(terminal, status, how, meanwhile=lambda: None):
    """A negative status is the signal the run must end by."""
    rows_before = terminal.rows()
    got, modes = terminal.ended(meanwhile)
    if got != status:
        fail("%s ended the run with status %s instead of %d" % (how, got, status))
    if (1049 << 5) in terminal.screen.mode:
        fail(how + " left the alternate screen on")
    if terminal.screen.cursor.hidden:
        fail(how + " left the cursor hidden")
    lflag = modes[3]
    if not (lflag & termios.ICANON and lflag & termios.ECHO and lflag & termios.ISIG):
        fail(how + " left the terminal in raw mode")
    if terminal.rows() != rows_before:
        fail(how + " printed something on the way out:\n" + "\n".join(terminal.rows()))


def check_stops(binary, first_screen):
    for how, stop, status in (("Ctrl+C", "\x03", 130), ("SIGINT", signal.SIGINT, 130),
                              ("SIGHUP", signal.SIGHUP, 129)):
        terminal = Terminal(binary)
        terminal.wait_quiet(lambda: shows(terminal.rows(), first_screen), "the first screen")
        if how == "Ctrl+C":
            terminal.send(stop)
        else:
            terminal.child.kill(stop)
        check_given_back(terminal, status, how)


def check_deadly_signals(binary, first_screen):
    """Every other signal whose default action ends the program gives the terminal back; those
    that dump a core then end it by the signal, the others stop the run with 128 + its number."""
    for number, status in ((signal.SIGUSR1, 138), (signal.SIGUSR2, 140), (signal.SIGALRM, 142),
                           (signal.SIGPROF, 155), (signal.SIGRTMIN, 128 + signal.SIGRTMIN),
                           (signal.SIGRTMAX, 128 + signal.SIGRTMAX),
                           (signal.SIGQUIT, -signal.SIGQUIT), (signal.SIGXCPU, -signal.SIGXCPU),
                           (signal.SIGSYS, -signal.SIGSYS)):
        terminal = Terminal(binary)
        terminal.wait_quiet(lambda: shows(terminal.rows(), first_screen), "the first screen")
        terminal.child.kill(number)
        check_given_back(terminal, status, signal.Signals(number).name)


def full_fifo(path):
    """A FIFO whose reader reads nothing and that is full: the next write to it blocks. Its read
    end, and the number of bytes in it."""
    os.mkfifo(path)
    reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    writer = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
    held = 0
    for size in (4096, 1):
        try:
            while True:
                held += os.write(writer, b"x" * size)
        except BlockingIOError:
            pass
    os.close(writer)
    return reader, held


def drain(reader):
    taken = 0
    try:
        while chunk := os.read(reader, 65536):
            taken += len(chunk)
    except BlockingIOError:
        pass
    return taken


def check_blocked_printer(binary, work):
    """A stop while the printer takes no byte ends the run at once; the printer, taking bytes
    again as the run ends, gets none."""
    for how, stop, status in (("Ctrl+C", "\x03", 130), ("SIGINT", signal.SIGINT, 130),
                              ("SIGTERM", signal.SIGTERM, 143), ("SIGHUP", signal.SIGHUP, 129)):
        printer = os.path.join(work, "blocked-" + how)
        reader, held = full_fifo(printer)
        terminal = Terminal(binary, printer=printer)
        terminal.send(WORKED_EXAMPLE + PRINT)
        terminal.wait_quiet(lambda: True, "a blocked printer write",
                            asleep=lambda: sleeps_in(terminal.child.pid, "pipe_write"))
        if how == "Ctrl+C":
            terminal.send(stop)
        else:
            terminal.child.kill(stop)
        # The terminal sends SIGINT for Ctrl+C in its own time.
        terminal.wait_until(lambda: not sleeps_in(terminal.child.pid, "pipe_write"),
                            "the printer write to be given up")
        # Only once the front end is given back: a write the stop broke may still take the byte
        # it was blocked on when the printer drains before the kernel returns from it.
        taken = [0]
        check_given_back(
            terminal, status, how + " while the printer blocks",
            lambda: (1049 << 5) not in terminal.screen.mode and
            taken.__setitem__(0, taken[0] + drain(reader)))
        taken[0] += drain(reader)
        os.close(reader)
        if taken[0] != held:
            fail("%s: %d bytes went to the printer after the stop" % (how, taken[0] - held))


def check_hanging_queue(binary, work):
    """A stop while the print queue's program hangs ends the run at once, and that program."""
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    started = os.path.join(work, "lp.pid")
    with open(os.path.join(bin_dir, "lp"), "w", encoding="ascii") as lp:
        lp.write("#!/bin/sh\necho $$ > %s.new\nmv %s.new %s\nexec sleep 600\n" %
                 (started, started, started))
    os.chmod(os.path.join(bin_dir, "lp"), 0o755)
    terminal = Terminal(binary, printer="lp", PATH=bin_dir + ":" + os.environ["PATH"])
    terminal.send(WORKED_EXAMPLE + PRINT + "ab")
    # Everything shown before the run waits for lp is read before the stop.
    terminal.wait_quiet(
        lambda: True, "the print queue's program",
        asleep=lambda: os.path.exists(started) and sleeps_in(terminal.child.pid, "do_wait"))
    with open(started, encoding="ascii") as file:
        lp = os.pidfd_open(int(file.read()))
    terminal.child.kill(signal.SIGTERM)
    check_given_back(terminal, 143, "SIGTERM while the print queue hangs")
    if not select.select([lp], [], [], TIMEOUT)[0]:
        fail("the print queue's program went on after the run was stopped")
    os.close(lp)


def check_printer_gone(binary, work):
    """A printer whose reader has gone shows "Périphérique non disponible"; the test is kept."""
    printer = os.path.join(work, "gone")
    os.mkfifo(printer)
    reader = os.open(printer, os.O_RDONLY | os.O_NONBLOCK)
    terminal = Terminal(binary, printer=printer)
    terminal.send(WORKED_EXAMPLE + PRINT + "ab")
    terminal.wait_quiet(lambda: failed_check(terminal, RESULTS_MENU) is None, "the results menu")
    os.close(reader)
    terminal.send("I")
    terminal.wait_for_row(25, "Périphérique non disponible")
    terminal.send(" ")
    terminal.wait_quiet(lambda: failed_check(terminal, RESULTS_MENU) is None,
                        "the results menu after the fault")
    terminal.send("V")
    terminal.wait_quiet(lambda: failed_check(terminal, TABLE) is None, "the table, kept")
    terminal.child.kill(signal.SIGTERM)
    check_given_back(terminal, 143, "SIGTERM after the printer went")


def check_cannot_place_cursor(binary, work):
    """dumb, and a terminal that can clear its screen and move the cursor a step at a time but
    not to a given place."""
    terminfo = os.path.join(work, "terminfo")
    source = os.path.join(work, "steps.ti")
    with open(source, "w", encoding="ascii") as file:
        file.write("steps|moves one step at a time,\n\tcols#80, lines#25,\n"
                   "\tclear=\\E[H\\E[J, cub1=^H, cud1=^J, cuf1=\\E[C, cuu1=\\E[A,\n")
    subprocess.run(["tic", "-o", terminfo, source], check=True)
    for term in ("dumb", "steps"):
        child = pexpect.spawn(binary, ["--no-journal"],
                              env=dict(os.environ, TERM=term, TERMINFO=terminfo),
                              timeout=TIMEOUT)
        try:
            output = child.read().decode()
        except pexpect.TIMEOUT:
            child.kill(signal.SIGKILL)
            fail("TERM=%s: the run went on" % term)
        child.close()
        if (child.exitstatus != 2 or output.count("\n") != 1 or "cursor" not in output or
                "--window" not in output):
            fail("TERM=%s: status %s, output %r" % (term, child.exitstatus, output))


def check_closed(binary, first_screen):
    """A terminal closed under the run ends it at once, as a hang-up or as the end of its input,
    whichever the program learns of first."""
    terminal = Terminal(binary)
    terminal.wait_quiet(lambda: shows(terminal.rows(), first_screen), "the first screen")
    ended = os.pidfd_open(terminal.child.pid)
    terminal.child.ptyproc.fileobj.close()
    if not select.select([ended], [], [], TIMEOUT)[0]:
        terminal.child.kill(signal.SIGKILL)
        fail("the run went on after its terminal was closed")
    os.close(ended)
    terminal.child.isalive()
    if terminal.child.exitstatus not in (0, 129):
        fail("closing the terminal ended the run with status %s, signal %s" %
             (terminal.child.exitstatus, terminal.child.signalstatus))


def check_small_terminal(binary, work):
    """A terminal too small is told so; grown, it shows the display whole with the line being
    typed, a key typed while it was too small included."""
    notice = "Agrandissez la fenêtre : 80 colonnes sur 25 lignes au moins"
    terminal = Terminal(binary, lines=20, columns=70)
    terminal.wait_for_row(1, notice)
    terminal.resize(25, 80)
    grid = headless_grid(binary, work, "20")
    terminal.send("20")
    terminal.wait_quiet(lambda: shows(terminal.rows(), grid), "the display, grown, with 20")
    terminal.resize(25, 79)
    terminal.wait_for_row(1, notice)
    terminal.send("0")
    terminal.resize(30, 100)
    grid = headless_grid(binary, work, "200")
    terminal.wait_quiet(
        lambda: shows(terminal.rows(), grid) and failed_check(terminal, [("cursor", 10, 33)]) is None,
        "the display, grown again, with 200 and the cursor after it")
    terminal.child.kill(signal.SIGTERM)
    terminal.ended()


def check_not_a_terminal(binary):
    run = subprocess.run([binary], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=TIMEOUT)
    if run.returncode != 2 or run.stderr.count("\n") != 1 or run.stdout:
        fail("without a terminal: status %d, output %r, message %r" %
             (run.returncode, run.stdout, run.stderr))


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        check_worked_example(binary, work)
        check_stops(binary, headless_grid(binary, work, ""))
        check_deadly_signals(binary, headless_grid(binary, work, ""))
        check_blocked_printer(binary, work)
        check_hanging_queue(binary, work)
        check_printer_gone(binary, work)
        check_cannot_place_cursor(binary, work)
        check_closed(binary, headless_grid(binary, work, ""))
        check_small_terminal(binary, work)
    check_not_a_terminal(binary)


if __name__ == "__main__":
    main()
