#!/usr/bin/env python3
"""The program's refusals of faulty inputs in the language the environment asks for: a test
file at fault, a journal at fault and a date that does not exist, each told on one line with
status 2, as they stand with no language and in English, in French under LANGUAGE=fr or
LANG=fr_FR.UTF-8 (a locale the machine need not have)."""

import os
import pathlib
import subprocess
import sys
import tempfile

from checks import check

LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
LANGUAGES = {
    "none": {},
    "English": {"LANG": "en_US.UTF-8"},
    "French": {"LANGUAGE": "fr"},
    "French locale": {"LANG": "fr_FR.UTF-8"},
}

# The arguments, and the message its line tells in English and in French.
CASES = [
    (["analyse", "bad.toml"],
     "bad.toml:2: key radius: a number, not a string",
     "bad.toml:2: clé radius : un nombre attendu, pas une chaîne"),
    (["add", "--journal", "added.jsonl", "short.toml"],
     "short.toml:4: key readings: series 2 has 1 reading, not 2 (one per zone)",
     "short.toml:4: clé readings : la série 2 a 1 lecture, pas 2 (une par zone)"),
    (["analyse", "absent.toml"],
     "absent.toml: cannot be read",
     "absent.toml: illisible"),
    (["history", "--journal", "bad.jsonl"],
     "bad.jsonl:1: test is not a number from 1 to 1000000000",
     "bad.jsonl:1: test n'est pas un nombre de 1 à 1000000000"),
    (["--keys", "empty.keys", "--no-journal", "--date", "02-30-2027"],
     "the date does not exist: month 02 of 2027 has 28 days",
     "la date n'existe pas : le mois 02 de 2027 a 28 jours"),
]

FILES = {
    "bad.toml": 'diameter = 200\nradius = "x"\nedges = [0, 50, 100]\nreadings = [[1.0, 2.0]]\n',
    "short.toml": "diameter = 200\nradius = 2000\nedges = [0, 50, 100]\n"
                  "readings = [[1.0, 2.0], [1.1]]\n",
    "bad.jsonl": '{"format":1,"kind":"test","test":"x"}\n',
    "empty.keys": "",
}


def environment(variables):
    env = {name: value for name, value in os.environ.items() if name not in LOCALE_VARIABLES}
    env.update(variables)
    return env


def main():
    program = pathlib.Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="couteau-") as name:
        folder = pathlib.Path(name)
        for file, text in FILES.items():
            (folder / file).write_text(text, encoding="utf-8")
        for arguments, english, french in CASES:
            for language, variables in LANGUAGES.items():
                result = subprocess.run([str(program), *arguments], cwd=folder,
                                        env=environment(variables), capture_output=True,
                                        text=True, timeout=60)
                expected = french if language.startswith("French") else english
                first = result.stderr.splitlines()[0] if result.stderr else ""
                where = f"{' '.join(arguments)} ({language})"
                check(result.returncode == 2, f"{where}: status {result.returncode}")
                check(expected in first, f"{where}: {first!r}, not {expected!r}")
                check(result.stdout == "", f"{where}: wrote {result.stdout!r}")
    print("ok")


if __name__ == "__main__":
    main()
