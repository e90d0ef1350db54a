#!/usr/bin/python3
"""The program's command line in each language: its help, in French with no English left but
the option names and the values as the manual page names them, and each command's help in
French around its options; the messages of bad command lines and of runs that cannot start, in
French with status 2, and with no language (or English) as they have always been written; the
notice of a terminal too small for the screens in both languages."""

import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile

import pexpect

from checks import check
from terminal_test import Terminal

TIMEOUT = 60
LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
NO_LANGUAGE = {}
ENGLISH = {"LANGUAGE": "en"}
FRENCH = {"LANGUAGE": "fr"}
USAGE = {"fr": "Voyez « couteau --help ».", None: "Try 'couteau --help'."}
COMMANDS = ["add", "amend", "analyse", "compare", "export", "history", "mask", "sheet", "simulate"]

# Words that are English and not French; the help in French must have none of them.
ENGLISH_WORDS = set("""
    the of and or to from with is its it this these that which at by for on no not each every
    where when else instead without again one show keep write read run go stop record summary
    program screen screens keystrokes headless whole picture window display usage positionals
    subcommands required subcommand default reads reduces readings mirror
    """.split())
# What the help keeps as the manual page writes it: the commands, the values of --graphics and
# --printer, the names of formats.
KEPT_WORDS = set("""couteau auto sixel braille lp txt pdf JSON CSV PDF Couder Foucault
    """.split()) | set(COMMANDS)


def environment(variables):
    env = {name: value for name, value in os.environ.items() if name not in LOCALE_VARIABLES}
    env.pop("DISPLAY", None)
    env.update(variables)
    return env


def run(program, args, variables, **more):
    return subprocess.run([str(program), *args], env=dict(environment(variables), **more),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=TIMEOUT)


def english_left(text):
    """The words of the text that are English: the option names, the values and files in
    capitals (FILE, DIR), paths and the kept names taken out."""
    left = []
    for token in text.split():
        if token.startswith(("-", "$", "[")) or "/" in token or "|" in token:
            continue
        for word in re.findall(r"[^\W\d_]+'?[^\W\d_]*", token):
            if word.isupper() or word in KEPT_WORDS:
                continue
            if word.lower().split("'")[-1] in ENGLISH_WORDS or word.lower() in ENGLISH_WORDS:
                left.append(word)
    return left


def check_help(program):
    today = run(program, ["--help"], NO_LANGUAGE)
    check(today.returncode == 0 and today.stdout.startswith(
        "Reduces the readings of a Foucault test of a parabolic mirror.\n"
        "Usage: couteau [OPTIONS] [SUBCOMMAND]\n\nOptions:\n  --keys FILE "), today.stdout)
    english = run(program, ["--help"], ENGLISH)
    check(english.stdout == today.stdout, f"the English help differs:\n{english.stdout}")

    french = run(program, ["--help"], FRENCH)
    check(french.returncode == 0, french.stderr)
    text = french.stdout
    check(text.startswith("Réduit les lectures d'un test de Foucault d'un miroir parabolique.\n"
                          "Utilisation : couteau [OPTIONS] [COMMANDE]\n\nOptions :\n"), text)
    check("\nCommandes :\n  add " in text and "  -h, --help                  montre ces options"
          in text, text)
    check(not english_left(text), f"English in the French help: {english_left(text)}\n{text}")
    # The options and their values as the manual page names them.
    for kept in ["--keys FILE", "--screens DIR", "--printer DEST", "--date MM-DD-YYYY",
                 "--graphics auto|sixel|braille", "--load [N]", "--no-journal"]:
        check(f"\n  {kept}" in text, f"{kept!r} is not in the French help:\n{text}")
    check(len(text.splitlines()) == len(today.stdout.splitlines()),
          "the French help has not the lines of the English one")

    for command in COMMANDS:
        today = run(program, [command, "--help"], NO_LANGUAGE).stdout
        french = run(program, [command, "--help"], FRENCH).stdout
        lines = french.splitlines()
        where = f"couteau {command} --help in French:\n{french}"
        check(today.splitlines()[1].startswith(f"Usage: couteau {command} [OPTIONS]"), today)
        check(not english_left(lines[0]) and lines[0] != today.splitlines()[0], where)
        check(lines[1] == today.splitlines()[1].replace("Usage:", "Utilisation :"), where)
        check("\nOptions :\n  -h, --help                  montre ces options et s'arrête\n"
              in french, where)
        for english_word in ["Usage:", "Options:", "Positionals:", "REQUIRED"]:
            check(english_word not in french, f"{english_word!r} left in {where}")
        check(("REQUIRED" in today) == ("OBLIGATOIRE" in french), where)
        check(("Positionals:" in today) == ("\nArguments :\n" in french), where)
        if "--journal FILE" in today:
            check("(par défaut $XDG_DATA_HOME/couteau/journal.jsonl)" in french, where)


# The command lines refused and the runs that cannot start: the arguments ({folder} is the
# test's folder), the message in French and as written with no language; "usage" errors are
# followed by the line that points to --help. A message that ends with a system's reason is
# checked up to it ("start").
CASES = [
    (["--keys"], "--keys : il manque sa valeur FILE", "--keys: 1 required FILE missing", "usage"),
    (["mask", "--diameter"], "--diameter : il manque sa valeur MM",
     "--diameter: 1 required MM missing", "usage"),
    (["--window=1"], "l'option window ne prend pas de valeur",
     "window was given a disallowed flag override", "usage"),
    (["mask"], "--diameter est obligatoire", "--diameter is required", "usage"),
    (["add"], "FILE est obligatoire", "FILE is required", "usage"),
    (["--bogus=1"], "option inconnue « --bogus »", "unknown option '--bogus'", "usage"),
    (["extra"], "argument inattendu « extra »", "unexpected argument 'extra'", "usage"),
    (["--keys", "a", "--keys", "b"], "--keys est donnée plus d'une fois",
     "--keys is given more than once", "usage"),
    (["--printer", "--window"], "--printer demande une valeur", "--printer needs a value",
     "usage"),
    (["--printer=pdf:"], "--printer pdf: : il manque le nom du fichier",
     "--printer pdf:: the file name is missing", "usage"),
    (["--printer", "lp:"], "--printer lp: : il manque le nom de la file d'impression",
     "--printer lp:: the queue name is missing", "usage"),
    (["--graphics", "x"], "--graphics x : auto, sixel ou braille",
     "--graphics x: auto, sixel or braille", "usage"),
    (["--load="], "--load demande un numéro de test qui ne soit pas vide (ou aucun, pour le "
     "dernier test)", "--load needs a test number that is not empty (or none, for the last test)",
     "usage"),
    (["--load", "x"], "--load x : pas le numéro d'un test (1, 2...)",
     "--load x: not the number of a test (1, 2...)", "usage"),
    (["--journal", "j", "--no-journal"], "--journal et --no-journal : donnez l'un des deux",
     "--journal and --no-journal: give one", "usage"),
    (["--resume", "--load"], "--resume et --load partent chacun d'un test qui leur est propre : "
     "donnez l'un des deux", "--resume and --load each start from a test of their own; give one",
     "usage"),
    (["--resume", "--no-journal"], "--resume lit le journal, que --no-journal écarte",
     "--resume reads the journal, which --no-journal leaves out", "usage"),
    (["--keys", "k", "--load"], "--load dans une séance sans écran (--keys) demande le nom du "
     "journal (--journal)",
     "--load in a headless run (--keys) needs the journal named (--journal)", "usage"),
    (["--record", "r.json"], "--record ne sert que dans une séance sans écran (--keys)",
     "--record works only in a headless run (--keys)", "usage"),
    (["--keys", "k", "--window"], "--keys et --window choisissent deux interfaces différentes : "
     "donnez l'une des deux", "--keys and --window choose two different front ends; give one",
     "usage"),
    (["--window", "--graphics", "braille"], "--graphics ne sert que dans le terminal",
     "--graphics works only in the terminal", "usage"),
    (["--no-journal", "history"], "--no-journal est une option du programme, pas de history",
     "--no-journal is an option of the program, not of history", "usage"),
    (["mask", "--diameter", "x", "--pdf", "{folder}/m.pdf"],
     "mask: --diameter x : pas un simple nombre décimal",
     "mask: --diameter x: not a plain decimal number", "run"),
    (["mask", "--diameter", "200", "--radii", "1,x", "--pdf", "{folder}/m.pdf"],
     "mask: --radii 1,x : « x » n'est pas un nombre", "mask: --radii 1,x: 'x' is not a number",
     "run"),
    (["sheet", "--diameter", "200", "--radius", "2000", "--pdf", "{folder}/s.pdf", "--paper",
      "b5"], "sheet: --paper b5 : a4, a3 ou letter", "sheet: --paper b5: a4, a3 or letter", "run"),
    (["sheet", "--diameter", "200", "--radius", "2000", "--pdf", "{folder}/s.pdf", "--source",
      "up"], "sheet: --source up : fixed ou moving", "sheet: --source up: fixed or moving", "run"),
    (["--keys", "{folder}/unknown.txt"],
     "{folder}/unknown.txt: ligne 1, colonne 3 : touche inconnue {Foo} (écrivez {{ pour une "
     "accolade)",
     "{folder}/unknown.txt: line 1, column 3: unknown key {Foo} (write {{ for a brace)", "run"),
    (["--keys", "{folder}/open.txt"],
     "{folder}/open.txt: ligne 2, colonne 2 : « { » sans son « } » sur la même ligne (écrivez "
     "{{ pour une accolade)",
     "{folder}/open.txt: line 2, column 2: '{' without its '}' on the same line (write {{ for a "
     "brace)", "run"),
    (["--keys", "{folder}/binary.txt"],
     "{folder}/binary.txt: ligne 1, colonne 2 : pas un texte UTF-8 valide",
     "{folder}/binary.txt: line 1, column 2: not valid UTF-8 text", "run"),
    (["--keys", "{folder}/none.txt"], "impossible de lire le fichier de touches "
     "{folder}/none.txt : Aucun fichier ou dossier de ce nom",
     "cannot read the key file {folder}/none.txt: No such file or directory", "start"),
    (["--keys", "{folder}/empty.txt", "--screens", "{folder}/empty.txt/screens"],
     "impossible de créer le dossier des écrans {folder}/empty.txt/screens : N'est pas un dossier",
     "cannot make the screens folder {folder}/empty.txt/screens: Not a directory", "start"),
    (["--keys", "{folder}/empty.txt", "--record", "{folder}/none/r.json"],
     "impossible d'écrire l'enregistrement dans {folder}/none/r.json : ",
     "cannot write the record to {folder}/none/r.json: ", "start"),
    (["--printer", "pdf:{folder}/none/p.pdf"], "impossible d'imprimer vers "
     "pdf:{folder}/none/p.pdf : ", "cannot print to pdf:{folder}/none/p.pdf: ", "start"),
    (["--resume", "--journal", "{folder}/empty.jsonl"],
     "aucun test en cours à reprendre ({folder}/empty.draft.json n'existe pas)",
     "no test in progress to resume ({folder}/empty.draft.json is not there)", "run"),
    (["--load", "--journal", "{folder}/empty.jsonl"],
     "{folder}/empty.jsonl: le journal ne contient encore aucun test",
     "{folder}/empty.jsonl: the journal holds no test yet", "run"),
    (["--window"], "--window demande un écran X (celui de Xwayland sur un bureau Wayland), et "
     "DISPLAY n'est pas défini",
     "--window needs an X display (Xwayland's on a Wayland desktop), and DISPLAY is not set",
     "run"),
    ([], "l'entrée standard n'est pas un terminal ; donnez les touches avec --keys FILE",
     "standard input is not a terminal; give the keys with --keys FILE", "run"),
]


def expected_error(message, kind, language):
    """What the program writes: its name, then the message; a command's own name before a
    message of that command ("mask: ...")."""
    text = ("couteau " if message.split(":")[0] in COMMANDS else "couteau: ") + message
    if kind == "usage":
        return text + "\n" + USAGE[language] + "\n"
    return text if kind == "start" else text + "\n"


def check_refusals(program, folder):
    (folder / "unknown.txt").write_text("20{Foo}", encoding="utf-8")
    (folder / "open.txt").write_text("200\nx{ab\n", encoding="utf-8")
    (folder / "binary.txt").write_bytes(b"2\xff")
    (folder / "empty.txt").write_text("", encoding="utf-8")
    (folder / "empty.jsonl").write_text("", encoding="utf-8")
    for args, french, today, kind in CASES:
        args = [arg.replace("{folder}", str(folder)) for arg in args]
        french, today = (text.replace("{folder}", str(folder)) for text in (french, today))
        for variables, language, message in [(NO_LANGUAGE, None, today), (ENGLISH, None, today),
                                             (FRENCH, "fr", french)]:
            result = run(program, args, variables, HOME=str(folder / "home"))
            expected = expected_error(message, kind, language)
            shown = result.stderr if kind != "start" else result.stderr[:len(expected)]
            check(result.returncode == 2 and shown == expected and not result.stdout,
                  f"couteau {' '.join(args)} with {variables or 'no language'}: status "
                  f"{result.returncode}, {result.stderr!r}, not {expected!r}")

    # With no home to keep it in, the journal is not there to read.
    for variables, message in [
            (NO_LANGUAGE, "no journal to read: neither XDG_DATA_HOME nor HOME names an absolute "
             "folder"),
            (FRENCH, "aucun journal à lire : ni XDG_DATA_HOME ni HOME ne nomme un dossier absolu")]:
        env = environment(variables)
        env.pop("HOME", None)
        env.pop("XDG_DATA_HOME", None)
        result = subprocess.run([str(program), "--resume"], env=env, capture_output=True,
                                text=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        check(result.returncode == 2 and result.stderr == f"couteau: {message}\n",
              f"--resume without a home: {result.returncode} {result.stderr!r}")


def check_terminal(program):
    """The notice of a terminal too small, in each language; a terminal type that has no
    description, told in French."""
    for variables, notice in [
            ({}, "Agrandissez la fenêtre : 80 colonnes sur 25 lignes au moins"),
            (FRENCH, "Agrandissez la fenêtre : 80 colonnes sur 25 lignes au moins"),
            (ENGLISH, "Enlarge the window: at least 80 columns by 25 rows")]:
        terminal = Terminal(str(program), lines=20, columns=70,
                            **{"LC_MESSAGES": "", "LANGUAGE": "", **variables})
        terminal.wait_for_row(1, notice)
        check(terminal.rows()[0].rstrip() == notice, f"row 1: {terminal.rows()[0]!r}")
        terminal.child.kill(signal.SIGTERM)
        status, _ = terminal.ended()
        check(status == 128 + signal.SIGTERM, f"the run ended with {status}")

    child = pexpect.spawn(str(program), ["--no-journal"], dimensions=(25, 80), timeout=TIMEOUT,
                          env=dict(environment(FRENCH), TERM="nonesuch"))
    child.expect(pexpect.EOF)
    child.close()
    told = child.before.decode("utf-8").replace("\r\n", "\n")
    check(child.exitstatus == 2 and told == "couteau: le type de terminal « nonesuch » est "
          "inconnu ; réglez TERM, ou donnez les touches avec --keys FILE\n",
          f"TERM=nonesuch: status {child.exitstatus}, {told!r}")


# A build without the window front end says so instead.
WITHOUT_WINDOW = (["--window"],
                  "l'interface en fenêtre n'est pas construite (Xlib manquait à la construction)",
                  "the window front end is not built in (Xlib was missing at build)", "run")


def main():
    program = pathlib.Path(sys.argv[1])
    if sys.argv[2:] == ["--without-window"]:
        CASES[:] = [WITHOUT_WINDOW if case[0] == ["--window"] else case for case in CASES]
    with tempfile.TemporaryDirectory(prefix="couteau-") as name:
        check_help(program)
        check_refusals(program, pathlib.Path(name))
        check_terminal(program)
    print("ok")


if __name__ == "__main__":
    main()
