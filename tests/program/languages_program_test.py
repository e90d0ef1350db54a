#!/usr/bin/env python3
"""The program's language, chosen from the environment as gettext chooses it, on a machine where
the locales asked for are not generated (a fresh Debian machine has only C.UTF-8): the screens
and the PDF pages in English or as they stand, and the catalogues found beside the program."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from checks import check

FRENCH = "-* Evaluation de la Précision d'un Miroir Parabolique *-"
ENGLISH = "-* Evaluating the Precision of a Parabolic Mirror *-"
LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
WORKED_EXAMPLE = "200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\nIRef. 12\nab"

# The variables set, and the title the first screen shows.
CASES = [
    ({}, FRENCH),
    ({"LANG": "C"}, FRENCH),
    ({"LC_ALL": "POSIX"}, FRENCH),
    ({"LANG": "C.UTF-8"}, FRENCH),
    ({"LANG": "de_DE.UTF-8"}, FRENCH),
    ({"LANGUAGE": "de:it"}, FRENCH),
    ({"LANG": "fr_FR.UTF-8"}, FRENCH),
    ({"LANGUAGE": "fr"}, FRENCH),
    ({"LC_ALL": "fr_CA.UTF-8", "LANG": "en_US.UTF-8"}, FRENCH),
    ({"LANG": "en_US.UTF-8"}, ENGLISH),
    ({"LANG": "en_GB.UTF-8"}, ENGLISH),
    ({"LANGUAGE": "en"}, ENGLISH),
    ({"LANG": "C.UTF-8", "LANGUAGE": "en"}, ENGLISH),
    ({"LANGUAGE": "de:en", "LANG": "fr_FR.UTF-8"}, ENGLISH),
    ({"LC_MESSAGES": "en_US.UTF-8", "LANG": "fr_FR.UTF-8"}, ENGLISH),
    ({"LC_ALL": "C", "LANGUAGE": "en"}, FRENCH),
    ({"LANGUAGE": "C:en", "LANG": "en_US.UTF-8"}, FRENCH),
]


def environment(variables):
    env = {name: value for name, value in os.environ.items() if name not in LOCALE_VARIABLES}
    env.update(variables)
    return env


def run(program, folder, variables, keys, *options):
    (folder / "keys.txt").write_text(keys, encoding="utf-8")
    result = subprocess.run([str(program), "--keys", str(folder / "keys.txt"), "--date",
                             "12-31-2026", *options], env=environment(variables),
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"{variables}: status {result.returncode}: {result.stderr}")


def title(program, folder, variables):
    screens = folder / "screens"
    shutil.rmtree(screens, ignore_errors=True)
    run(program, folder, variables, "200\n", "--screens", str(screens))
    return (screens / "001.txt").read_text(encoding="utf-8").splitlines()[2].strip()


def pdf_pages(program, folder, variables, name):
    """The PDF printed in the language: its title and each page rendered, as bytes."""
    pdf = folder / f"{name}.pdf"
    run(program, folder, variables, WORKED_EXAMPLE, f"--printer=pdf:{pdf}")
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True,
                          check=True).stdout
    subprocess.run(["pdftoppm", "-r", "50", "-gray", str(pdf), str(folder / name)], check=True)
    pages = [path.read_bytes() for path in sorted(folder.glob(f"{name}-*.pgm"))]
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True,
                          text=True, check=True).stdout
    titles = [line.split(":", 1)[1].strip() for line in info.splitlines()
              if line.startswith("Title:")]
    return titles, pages, text


def main():
    program = pathlib.Path(sys.argv[1])
    generated = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    print("generated locales:", " ".join(generated))
    with tempfile.TemporaryDirectory(prefix="couteau-") as name:
        folder = pathlib.Path(name)
        for variables, expected in CASES:
            shown = title(program, folder, variables)
            check(shown == expected, f"{variables or 'no locale variable'}: {shown!r}")

        none = pdf_pages(program, folder, {}, "none")
        french = pdf_pages(program, folder, {"LANG": "fr_FR.UTF-8"}, "french")
        english = pdf_pages(program, folder, {"LANGUAGE": "en"}, "english")
        check(none[0] == french[0] == ["BULLETIN DE CONTROLE"], f"titles {none[0]} {french[0]}")
        check(none[1] and none[1] == french[1], "the French pages differ from those of no language")
        check("-* BULLETIN DE CONTROLE *-" in none[2] and "Référence: Ref. 12" in none[2],
              f"the pages of no language read:\n{none[2]}")
        check(english[0] == ["FOUCAULT TEST REPORT"], f"English title {english[0]}")
        check("-* FOUCAULT TEST REPORT *-" in english[2] and "Reference: Ref. 12" in english[2],
              f"the English pages read:\n{english[2]}")

        # A test typed in English, typed zones included, is loaded again in French.
        journal = folder / "journal.jsonl"
        run(program, folder, {"LANGUAGE": "en"}, "200\n2000\nyes\n2\n50\n100\ny1\n2\n3\n4\n",
            "--journal", str(journal))
        screens = folder / "loaded"
        run(program, folder, {}, "", "--journal", str(journal), "--load", "--screens", str(screens))
        loaded = (screens / "001.txt").read_text(encoding="utf-8")
        check("Zone 2:   2" in loaded and "Zone 3:" not in loaded and "I>mprimer" in loaded,
              f"the English test is not loaded in French:\n{loaded}")

        # A program apart from its catalogues shows its texts as they stand.
        alone = folder / "alone" / "bin" / "couteau"
        alone.parent.mkdir(parents=True)
        shutil.copy(program, alone)
        check(title(alone, folder, {"LANGUAGE": "en"}) == FRENCH,
              "a program without its catalogues is not as it stands")
    print("ok")


if __name__ == "__main__":
    main()
