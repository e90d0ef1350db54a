#!/usr/bin/env python3
"""The reports of analyse, compare and sheet, their refusals, their options' descriptions and
their pages in each language: English with LANGUAGE=en or LANG=en_US.UTF-8, French with
LANGUAGE=fr, and as they stand with no language; the tables' columns line up in every language,
and what scripts read (--json, --csv) is the same in all of them."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile

from checks import check

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
NONE = {}
FRENCH = {"LANGUAGE": "fr"}
ENGLISH = [{"LANGUAGE": "en"}, {"LANG": "en_US.UTF-8"}]

# The worked example through the screens, then a second test of the same mirror.
JOURNAL_KEYS = ("200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n"
                "R10.16\n11.31\n12.76\n14.20\n10.18\n11.33\n12.78\n14.22\n")

# A test file that brings out the report's other lines: zones from off the centre, a third
# series, a moving source, another target, a reading typed as 0, a series that does not grow.
ODD_TEST = """diameter = 200.0
radius = 2000.0
source = "moving"
target = -0.9
date = 2026-12-05
edges = [10.0, 36.0, 66.0, 83.0, 100.0]
readings = [
  [5.15, 5.70, 6.40, 7.10],
  [5.17, 5.72, 5.60, 7.12],
  [5.16, 0, 6.41, 7.11],
]
"""

# Accents and words of the French texts that no English text has.
FRENCH_LETTERS = re.compile("[àâäçéèêëîïôöùûüÿœæ«»]")
FRENCH_WORDS = re.compile(
    r"\b(du|de|des|la|le|les|et|à|entre|miroir|lectures?|séries?|jours?|premier|changements?|"
    r"moyenne|médiane|hauteur|lue|attendue|tolérance|dans|hors|couronne|paraboles|Attention|"
    r"Papier|Relevé|Rayon|Miroir|Heure|Référence|Fichier|fichier|fixe|mobile|visée|rayon|"
    r"sous|contre|sur|cible|bande)\b")
# Words of the English texts that no French text has.
ENGLISH_WORDS = re.compile(
    r"\b(the|of|and|between|readings?|mirror|wavefront|focus|inside|outside|first|change|"
    r"changes|Paper|Radius|Expected|Tolerance|Time|Reference|days?|File|file|fixed|moving|"
    r"aimed|radius|against|target|band|given|cannot|must|whole|number|page|series)\b")


def environment(variables):
    env = {name: value for name, value in os.environ.items() if name not in LOCALE_VARIABLES}
    env.update(variables)
    return env


def run(program, args, variables):
    result = subprocess.run([str(program)] + [str(arg) for arg in args],
                            env=environment(variables), capture_output=True, timeout=120)
    return (result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8"))


def output(program, args, variables):
    status, out, err = run(program, args, variables)
    check(status == 0, f"{args} with {variables}: status {status}: {err}")
    return out


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")


def pdf_title(path):
    info = subprocess.run(["pdfinfo", str(path)], capture_output=True, check=True).stdout.decode()
    return [line.split(":", 1)[1].strip() for line in info.splitlines()
            if line.startswith("Title:")]


def check_english(text, what):
    for pattern in (FRENCH_LETTERS, FRENCH_WORDS):
        found = pattern.search(text)
        check(found is None, f"{what}: French {found and found.group()!r} in English:\n{text}")


def check_french(text, what):
    found = ENGLISH_WORDS.search(text)
    check(found is None, f"{what}: English {found and found.group()!r} in French:\n{text}")


def ends(line):
    """Where each run of the line ends, runs apart by two spaces or more."""
    return [m.end() for m in re.finditer(r"\S+(?: \S+)*", line)]


def starts(line):
    return [m.start() for m in re.finditer(r"\S+(?: \S+)*", line)]


def table(lines, heading):
    """The heading line that matches, and the rows under it that start with a number."""
    index = next(i for i, line in enumerate(lines) if re.match(heading, line))
    rows = []
    for line in lines[index + 1:]:
        if not re.match(r"\s*[-+]?\d", line):
            break
        rows.append(line)
    check(rows, f"no row under {lines[index]!r}")
    return lines[index], rows


def check_columns(lines, heading, count, what):
    """The first `count` cells of each row end where their headings end."""
    head, rows = table(lines, heading)
    expected = ends(head)[:count]
    for row in rows:
        check(ends(row)[:len(expected)] == expected,
              f"{what}: the columns of\n{row}\ndo not line up with\n{head}")


def check_layout(command, lines, what):
    """The report's tables and figures line up under their headings and names."""
    if command == "analyse":
        check_columns(lines, r"  Zone +Hm \(mm\) +(lue|read)", 8, what)
        readings = r"  Zone +Hm \(mm\) +(moyenne|médiane|mean|median)"
        if any(re.match(readings, line) for line in lines):
            check_columns(lines, readings, 5, what)
        figures = [line for line in lines
                   if re.match(r"  (crête à crête|peak to valley|RMS|Strehl)  +\d", line)]
        check(len(figures) >= 3 and len({starts(line)[1] for line in figures}) == 1,
              f"{what}: the wavefront's figures do not line up:\n" + "\n".join(lines))
    elif command == "compare":
        index = next(i for i, line in enumerate(lines) if re.match("Changements :|Changes:", line))
        for row in lines[index + 1:index + 5]:
            if len(ends(row)) >= 4:
                check(ends(row)[1:4] == ends(lines[index])[1:4],
                      f"{what}: the changes do not line up:\n{lines[index]}\n{row}")
        check_columns(lines, r" +Hm \(mm\)", 4, what)
        # The two tests' names after their labels.
        named = {re.match(r"  \S+ *: *", line).end() for line in lines[2:4]}
        check(len(named) == 1, f"{what}: the two tests do not line up:\n" + "\n".join(lines))
    else:
        check_columns(lines, r"Zone +(Rayon|Radius)", 4, what)


def without(text, folder):
    """The text without the folders of the files it names."""
    return text.replace(str(folder), "").replace(str(EXAMPLES), "")


def journal(program, folder):
    keys = folder / "keys.txt"
    keys.write_text(JOURNAL_KEYS, encoding="utf-8")
    path = folder / "journal.jsonl"
    output(program, ["--keys", keys, "--journal", path, "--date", "12-31-2026"], NONE)
    return path


def reports(program):
    with tempfile.TemporaryDirectory(prefix="couteau-") as name:
        folder = pathlib.Path(name)
        path = journal(program, folder)
        odd = folder / "odd.toml"
        odd.write_text(ODD_TEST, encoding="utf-8")
        worked = EXAMPLES / "worked_example.toml"
        inches = EXAMPLES / "moving_source_inches.toml"
        analyses = [["analyse", "1", "--journal", path], ["analyse", "1", "2", "--journal", path],
                    ["analyse", odd, "--obstruction", "40", "--median", "--wavelength", "600"],
                    ["analyse", odd, "--drop-outliers"], ["analyse", inches]]
        comparisons = [["compare", "1", "2", "--journal", path], ["compare", worked, odd]]
        sheets = [["sheet", "--diameter", "200", "--radius", "2000"],
                  ["sheet", "--diameter", "8", "--radius", "96", "--units", "in", "--source",
                   "moving", "--target", "0", "--series", "1", "--paper", "letter",
                   "--zones", "5"]]
        sheets = [args + ["--pdf", folder / "sheet.pdf"] for args in sheets]
        for args in analyses + comparisons + sheets:
            what = " ".join(str(arg) for arg in args)
            french = output(program, args, FRENCH)
            check(output(program, args, NONE) == french,
                  f"{what}: the French report is not the report of no language")
            english = output(program, args, ENGLISH[0])
            check(output(program, args, ENGLISH[1]) == english,
                  f"{what}: LANG=en_US.UTF-8 is not LANGUAGE=en")
            check_french(without(french, folder), what)
            check_english(without(english, folder), what)
            for text in (french, english):
                check_layout(args[0], text.splitlines(), what)
            if args[0] != "sheet":
                json = args + ["--json"]
                check(output(program, json, ENGLISH[0]) == output(program, json, NONE)
                      == output(program, json, FRENCH), f"{what}: the JSON differs")
        csv = ["analyse", "1", "--journal", path, "--csv"]
        check(output(program, csv, ENGLISH[0]) == output(program, csv, FRENCH)
              == output(program, csv, NONE), "the CSV differs")

        english = output(program, ["analyse", "1", "--journal", path], ENGLISH[0]).splitlines()
        check(english[0] == "Verdict: finished, Strehl of at least 0.8 with a probability of 100.0 %",
              f"the English verdict {english[0]!r}")
        check(re.fullmatch(r"Test 1 on 2026-12-31 \d\d:\d\d -- mirror D 200 mm, R 2000 mm, "
                           r"f/5\.00, 4 zones", english[1]), f"the English heading {english[1]!r}")
        for line in ["Four parabolas (bulletin): P4, Lambda/110.6, deviation 5.06 nm",
                     "Wavefront at the best focus:",
                     "  peak to valley  1.08 nm   Lambda/520.3",
                     "  RMS             0.56 nm   Lambda/999.7",
                     "  Strehl          0.9998",
                     "Correction 100.1 % (conic constant -1.001 ± 0.004)",
                     "Series alone: series 1 Lambda/110.6, series 2 Lambda/110.6",
                     "Zones at the best focus, against the target and its tolerance "
                     "(|Lb| <= p = 3.416 µm):",
                     "  Zone   Hm (mm)   read (mm)   expected (mm)   tolerance (mm)   Lb (µm)   "
                     "Lb f/p   height (nm)",
                     "     1     18.00      0.1610          0.1620         ± 0.7591    -0.005   "
                     "-0.001         1.130   inside"]:
            check(line in english, f"no line {line!r} in the English report:\n" +
                  "\n".join(english))
        odd_english = output(program, ["analyse", odd], ENGLISH[0])
        for line in ["Warning: zone 2, series 3 read as 0, often an Enter typed after the “y” "
                     "of the validation",
                     "Warning: series 2, the readings do not grow from zone 2 to 3 (5.720 then "
                     "5.600 mm), where the target has them growing"]:
            check(line in odd_english.splitlines(), f"no line {line!r} in:\n{odd_english}")
    print("ok")


# Each refusal: the command, then what it says in English and in French.
REFUSALS = [
    (["compare", "1", "1"],
     "couteau compare: test 1 is named twice: compare a test with another one",
     "couteau compare: test 1 est nommé deux fois : comparez un test à un autre"),
    (["compare", "1"],
     "couteau compare: two tests to compare, the first then the second: 1 given",
     "couteau compare: deux tests à comparer, le premier puis le second : 1 donnés"),
    (["analyse", "1", "--json", "--csv"],
     "couteau analyse: --json and --csv: give one of them",
     "couteau analyse: --json et --csv : donnez l'un des deux"),
    (["analyse", "{worked}", "--obstruction", "200"],
     "couteau analyse: {worked}: the obstruction is as wide as the mirror's outer zone",
     "couteau analyse: {worked} : l'obstruction est aussi large que la zone extérieure du "
     "miroir"),
    (["analyse", "{worked}", "{inches}"],
     "couteau analyse: {inches} is not of the mirror and zones of {worked}: diameter 203.2 mm "
     "against 200 mm",
     "couteau analyse: {inches} n'est pas du miroir et des zones de {worked} : diamètre "
     "203.2 mm contre 200 mm"),
    (["compare", "{worked}", "{hyperboloid}"],
     "couteau compare: {worked} and {hyperboloid} cannot be compared: the mirrors are of 200 mm "
     "and 300 mm across",
     "couteau compare: {worked} et {hyperboloid} ne peuvent être comparés : les miroirs ont "
     "200 mm et 300 mm de diamètre"),
    (["sheet", "--diameter", "200", "--radius", "2000", "--series", "40", "--pdf", "{pdf}"],
     "couteau sheet: --series 40: 1 to 9 series fit across one A4 page (an A3 page takes more)",
     "couteau sheet: --series 40 : de 1 à 9 séries tiennent dans la largeur d'une page A4 (une "
     "page A3 en prend plus)"),
    (["sheet", "--diameter", "200", "--radius", "2000", "--units", "cm", "--pdf", "{pdf}"],
     "couteau sheet: --units cm: mm or in",
     "couteau sheet: --units cm : mm ou in"),
    (["sheet", "--diameter", "0", "--radius", "2000", "--pdf", "{pdf}"],
     "couteau sheet: --diameter must be a length greater than 0",
     "couteau sheet: --diameter doit être une longueur supérieure à 0"),
]

# Each command's option, and its description in English and in French.
DESCRIPTIONS = [
    ("analyse", "--median", "each zone's reading the median of its series, not their mean",
     "la lecture de chaque zone, médiane de ses séries et non leur moyenne"),
    ("analyse", "--svg", "the same page as SVG", "la même page en SVG"),
    ("compare", "--pdf", "the report, both wavefronts and their difference on an A4 page",
     "le rapport, les deux fronts d'onde et leur différence sur une page A4"),
    ("sheet", "--series", "blank cells per zone, one per series (2)",
     "cases vides par zone, une par série (2)"),
    ("sheet", "--paper", "a4 (the default), a3 or letter", "a4 (par défaut), a3 ou letter"),
]


def refusals(program):
    with tempfile.TemporaryDirectory(prefix="couteau-") as name:
        folder = pathlib.Path(name)
        path = journal(program, folder)
        places = {"worked": EXAMPLES / "worked_example.toml",
                  "inches": EXAMPLES / "moving_source_inches.toml",
                  "hyperboloid": EXAMPLES / "hyperboloid.toml", "pdf": folder / "sheet.pdf"}
        for args, english, french in REFUSALS:
            args = [arg.format(**places) for arg in args]
            if args[0] != "sheet":
                args += ["--journal", path]
            for variables, expected in [(ENGLISH[0], english), (ENGLISH[1], english),
                                        (FRENCH, french), (NONE, english)]:
                status, out, err = run(program, args, variables)
                check(status == 2 and out == "" and err == expected.format(**places) + "\n",
                      f"{args} with {variables}: status {status}, {err!r}")
        for command, option, english, french in DESCRIPTIONS:
            for variables, expected in [(ENGLISH[0], english), (FRENCH, french),
                                        (NONE, english)]:
                text = output(program, [command, "--help"], variables)
                line = next((line for line in text.splitlines()
                             if line.strip().startswith(option + " ")), "")
                check(line.endswith(" " + expected),
                      f"{command} {option} with {variables}: {line!r}")
    print("ok")


# Each page, a text it shows in English and in French.
PAGE_TEXTS = {
    "analyse": [("Wavefront across the whole diameter", "Front d'onde sur tout le diamètre"),
                ("radius (mm)", "rayon (mm)"),
                ("wavefront against the target, dots at the zones read",
                 "front d'onde contre la cible, points aux zones lues"),
                ("The zones' transverse aberrations, between +p and -p",
                 "Aberrations transversales des zones, entre +p et -p"),
                ("95 % interval", "intervalle à 95 %"),
                ("Readings against the target and its tolerance band",
                 "Lectures contre la cible et sa bande de tolérance")],
    "compare": [("Wavefronts, each at its best focus",
                 "Fronts d'onde, chacun à sa meilleure mise au point"),
                ("first test", "premier test"),
                ("Difference: the second less the first",
                 "Différence : le second moins le premier")],
    "sheet": [("Foucault test readings", "Relevé du test de Foucault"),
              ("Reference:", "Référence :"), ("Tolerance", "Tolérance"), ("Notes:", "Notes :"),
              ("keeps its zone's transverse aberration under ρ",
               "garde l'aberration transversale de sa zone sous ρ")],
}

TITLES = {"analyse": ("Test 1 on ", "Test 1 du "),
          "compare": ("Comparison of two tests -- mirror D 200 mm",
                      "Comparaison de deux tests -- miroir D 200 mm"),
          "sheet": ("Foucault test readings", "Relevé du test de Foucault")}


def pages(program):
    with tempfile.TemporaryDirectory(prefix="couteau-") as name:
        folder = pathlib.Path(name)
        path = journal(program, folder)
        commands = {"analyse": ["analyse", "1", "--journal", path, "--obstruction", "40"],
                    "compare": ["compare", "1", "2", "--journal", path],
                    "sheet": ["sheet", "--diameter", "200", "--radius", "2000"]}
        for command, args in commands.items():
            texts = {}
            for label, variables in [("none", NONE), ("fr", FRENCH), ("en", ENGLISH[0])]:
                pdf = folder / f"{command}-{label}.pdf"
                output(program, args + ["--pdf", pdf], variables)
                texts[label] = (pdf_text(pdf), pdf_title(pdf))
            check(texts["none"] == texts["fr"],
                  f"{command}: the French page is not the page of no language")
            english, english_title = texts["en"]
            french, french_title = texts["fr"]
            check_english(english, f"the page of {command}")
            check_french(french, f"the page of {command}")
            for english_text, french_text in PAGE_TEXTS[command]:
                check(english_text in english, f"{command}: no {english_text!r} on:\n{english}")
                check(french_text in french, f"{command}: no {french_text!r} on:\n{french}")
            check(english_title[0].startswith(TITLES[command][0]) and
                  french_title[0].startswith(TITLES[command][1]),
                  f"{command}: the titles {english_title} {french_title}")
    print("ok")


if __name__ == "__main__":
    {"reports": reports, "refusals": refusals, "pages": pages}[sys.argv[1]](sys.argv[2])
