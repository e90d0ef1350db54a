#!/usr/bin/env python3
"""The texts of history, mask, simulate, add and export in the language the environment asks
for: English with LANGUAGE=en or LANG=en_US.UTF-8, French with LANGUAGE=fr, as they stand with
none; their reports, the text of their PDF pages, their messages and their options' help. What
scripts read (--json, --csv, the exported test file) is the same in every language."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unicodedata

from checks import check

LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
LANGUAGES = {"none": {}, "en": {"LANGUAGE": "en"}, "fr": {"LANGUAGE": "fr"},
             "en_US": {"LANG": "en_US.UTF-8"}}

# Test files of two mirrors, their references with accents, wide characters and a combining
# accent (é written as e and U+0301), which each take the columns they show in.
ACCENTED = "Réf. 12, côté nord"
WIDE = "鏡の研磨、第二回目のテスト"
COMBINING = "poli, e\u0301te\u0301"
TEST_FILES = {
    "a.toml": f"""diameter = 200.0
radius = 2000.0
source = "fixed"
target = -1.0
date = 2026-12-05T19:40:00
reference = "{ACCENTED}"
edges = [0.0, 36.0, 66.0, 83.0, 100.0]
readings = [[10.15, 11.30, 12.75, 14.19], [10.17, 11.32, 12.77, 14.21]]
""",
    "b.toml": f"""diameter = 150.0
radius = 1200.0
source = "moving"
target = -1.0
date = 2026-12-06T08:05:00
reference = "{WIDE}"
edges = [0.0, 40.0, 60.0, 75.0]
readings = [[5.10, 5.52, 5.95], [5.11, 5.53, 5.96], [5.10, 5.51, 5.95]]
""",
    "c.toml": f"""diameter = 200.0
radius = 2000.0
target = -1.0
date = 2026-12-07T21:00:00
reference = "{COMBINING}"
edges = [0.0, 36.0, 66.0, 83.0, 100.0]
readings = [[10.14, 11.31, 12.74, 14.20], [10.16, 11.31, 12.76, 14.20]]
""",
}

ENGLISH_TABLE = [
    " No.  Date and time      Diameter   Radius  Zones  Parabola  Precision       RMS (nm)  Strehl"
    "  Correction (%)  Client ref.         Series  Source  Target",
    "   1  2026-12-05 19:40        200     2000      4         -  -                   1.34  0.9998"
    "           100.1  Réf. 12, côté nord       2  fixed   -1",
    "   2  2026-12-06 08:05        150     1200      3         -  -                 158.59  0.0701"
    "            49.1  鏡の研磨、第二回目…      3  moving  -1",
    "   3  2026-12-07 21:00        200     2000      4         -  -                   1.82  0.9996"
    "           100.2  poli, e\u0301te\u0301                2  fixed   -1",
]
FRENCH_HEADINGS = ("  N°  Date et heure      Diamètre    Rayon  Zones  Parabole  Précision       "
                   "RMS (nm)  Strehl  Correction (%)  Réf. client         Séries  Source  Cible")

# Words of the French texts, and accents, that no English output may hold; words of the
# English texts that no French report may hold.
FRENCH_WORDS = re.compile(r"\b(de|du|des|la|le|les|et|à|au|sur|Miroir|miroir|Cible|Rayon|"
                          r"Séries|fixe|mobile|Papier|feuilles?|Masque|couteau|Réseau|traits|"
                          r"mesuré|parfait|Historique|Précision|Tache|Étoile|impossible)\b")
ACCENTS = re.compile("[àâçéèêëîïôûùüÿœÉÈÀ]")
ENGLISH_WORDS = re.compile(r"\b(the|of|and|is|Mirror|Measured|Perfect|Target|knife|Grating|"
                           r"lines|energy|Paper|sheets?|History|Wavefront|Radius|fixed|moving|"
                           r"cannot|within|from)\b")


def columns(text):
    """The columns a text takes on a terminal, by Unicode's own tables."""
    return sum(0 if unicodedata.combining(c) else
               2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def environment(language):
    env = {name: value for name, value in os.environ.items() if name not in LOCALE_VARIABLES}
    env.update(LANGUAGES[language])
    return env


def run(program, language, *args):
    result = subprocess.run([str(program), *map(str, args)], env=environment(language),
                            capture_output=True, timeout=120)
    return (result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8"))


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True,
                          check=True).stdout.decode("utf-8")


def without(text, *texts):
    for known in texts:
        text = text.replace(known, "")
    return text


def words_of(text, *data):
    """The text's words in one line, the user's own texts set aside."""
    return without(" ".join(text.split()), *(" ".join(known.split()) for known in data))


def check_english(text, what, *data):
    """No French left in an English text, the user's own texts set aside."""
    text = words_of(text, *data)
    found = FRENCH_WORDS.findall(text) + ACCENTS.findall(text)
    check(not found, f"{what} in English holds French {found}:\n{text}")


def check_french(text, what, *data):
    text = words_of(text, *data)
    found = ENGLISH_WORDS.findall(text)
    check(not found, f"{what} in French holds English {found}:\n{text}")


def journal_of(program, folder):
    journal = folder / "journal.jsonl"
    names = []
    for name, text in TEST_FILES.items():
        (folder / name).write_text(text, encoding="utf-8")
        names.append(folder / name)
    status, out, err = run(program, "none", "add", *names, "--journal", journal)
    check(status == 0 and out == "1\n2\n3\n", f"add: {status} {out!r} {err!r}")
    return journal


def check_history(program, folder):
    journal = journal_of(program, folder)
    tables = {}
    for language in LANGUAGES:
        status, out, err = run(program, language, "history", "--journal", journal)
        check(status == 0 and err == "", f"history in {language}: {status} {err}")
        tables[language] = out.splitlines()
    check(tables["en"] == ENGLISH_TABLE, "the table in English:\n" + "\n".join(tables["en"]))
    check(tables["en_US"] == tables["en"], "LANG=en_US.UTF-8 is not English:\n"
          + "\n".join(tables["en_US"]))
    check(tables["fr"] == tables["none"] and tables["fr"][0] == FRENCH_HEADINGS,
          "the table in French:\n" + "\n".join(tables["fr"]))
    for language in ("en", "fr"):
        rows = tables[language][1:]
        # Whatever the reference, the series end in one column, the source and the target
        # start in one.
        places = {tuple([columns(row[:series.end()]), columns(row[:source.start()]),
                         columns(row[:target.start()])])
                  for row in rows
                  for series, source, target in [list(re.finditer(r"\S+", row))[-3:]]}
        check(len(places) == 1, f"the table in {language} does not line up: {places}\n"
              + "\n".join(rows))
    check_english("\n".join(tables["en"]), "the table", ACCENTED, COMBINING)
    check_french("\n".join(tables["fr"]), "the table")

    # --mirror, and the plot's page.
    status, out, _ = run(program, "en", "history", "--journal", journal, "--mirror", "200/2000")
    check(status == 0 and out.splitlines() == [ENGLISH_TABLE[0], ENGLISH_TABLE[1],
                                               ENGLISH_TABLE[3]], "--mirror in English:\n" + out)
    plots = {}
    for language in ("en", "fr"):
        plot = folder / f"history-{language}.pdf"
        status, _, err = run(program, language, "history", "--journal", journal, "--plot", plot)
        check(status == 0, f"history --plot in {language}: {err}")
        plots[language] = pdf_text(plot)
    for words in ["History of the mirror D 200 mm, R 2000 mm",
                  "Precision on the test report", "Average wavefront error (RMS) at best focus",
                  "Correction: 100 % is the parabola (dotted line)", "log scale",
                  "Each dot is a test, with its number", "(2000 draws)", "date"]:
        check(words in plots["en"], f"'{words}' not on the English plot:\n{plots['en']}")
    for words in ["Historique du miroir D 200 mm, R 2000 mm",
                  "Précision du bulletin, comparé à quatre paraboles",
                  "Écart moyen (RMS) du front d'onde au meilleur foyer", "échelle log.",
                  "Chaque point est un test, avec son numéro"]:
        check(words in plots["fr"], f"'{words}' not on the French plot:\n{plots['fr']}")
    check_english(plots["en"], "the plot")
    check_french(plots["fr"], "the plot")

    # What scripts read is the same in every language.
    for args in (["history", "--json"], ["history", "--csv"], ["export", "2"],
                 ["export", "1", "--csv"]):
        outputs = {language: run(program, language, *args, "--journal", journal)
                   for language in ("none", "en", "fr")}
        check(outputs["none"][0] == 0 and outputs["en"] == outputs["none"] == outputs["fr"],
              f"{args} differs between the languages")


def check_mask(program, folder):
    english = ["Couder mask, mirror D 400 mm, 5 zones",
               "Zone     Inner radius     Outer radius (mm)",
               "   1             0.00            62.40",
               "   2            62.40           114.40",
               "   3           114.40           148.00",
               "   4           148.00           176.00",
               "   5           176.00           200.00",
               "Paper: A4, 6 sheets to put together, to print at 100 %"]
    pages = {}
    for language in ("none", "en", "fr"):
        pdf = folder / f"mask-{language}.pdf"
        status, out, err = run(program, language, "mask", "--diameter", "400", "--pdf", pdf)
        check(status == 0 and err == "", f"mask in {language}: {status} {err}")
        pages[language] = (out, pdf_text(pdf))
    check(pages["en"][0].splitlines() == english, "the mask in English:\n" + pages["en"][0])
    check(pages["fr"][0] == pages["none"][0] and pages["fr"][0].startswith(
        "Masque de Couder, miroir D 400 mm, 5 zones\nZone  Rayon intérieur  Rayon extérieur (mm)"
        "\n") and pages["fr"][0].endswith("Papier : A4, 6 feuilles à assembler, à imprimer à "
                                          "100 %\n"), "the mask in French:\n" + pages["fr"][0])
    for words in ["Couder mask, mirror D 400 mm, 5 zones", "Zone edges (mm): 62.4 114.4 148 176 200",
                  "Print at 100 %, without fitting to the page: the bar measures 100 mm.",
                  "Sheet 1/6: row 1, column 1; lay the crosses over those of the neighbouring "
                  "sheets", "62.4 - 114.4"]:
        check(words in pages["en"][1], f"'{words}' not on the English mask:\n{pages['en'][1]}")
    for words in ["Masque de Couder, miroir D 400 mm, 5 zones",
                  "Bords des zones (mm) : 62.4 114.4 148 176 200",
                  "Imprimer à 100 %, sans ajustement à la page : la barre mesure 100 mm.",
                  "Feuille 6/6 : rangée 2, colonne 3 ; poser les croix sur celles des feuilles "
                  "voisines"]:
        check(words in pages["fr"][1], f"'{words}' not on the French mask:\n{pages['fr'][1]}")
    check_english(pages["en"][0] + pages["en"][1], "the mask")
    check_french(pages["fr"][0] + pages["fr"][1], "the mask")
    status, out, _ = run(program, "en", "mask", "--diameter", "100", "--zones", "1", "--pdf",
                         folder / "one.pdf")
    check(status == 0 and out.startswith("Couder mask, mirror D 100 mm, 1 zone\n") and
          out.endswith("\nPaper: A4, to print at 100 %\n"), "a mask of one zone:\n" + out)


# The kinds, what the English report and page say, and what the French ones say.
SIMULATIONS = [
    ("foucault", ["Vertical knife coming from the left, at the null of zone 2 (radius 51.00 mm) "
                  "of each mirror, slit of 10 µm, fixed source",
                  "Measured mirror, test 1: knife at +", "Perfect target: knife at +"],
     ["Couteau vertical venant de la gauche, au zéro de la zone 2 (rayon 51.00 mm) de chaque "
      "miroir, fente de 10 µm, source fixe", "Miroir mesuré, test 1 : couteau à +",
      "Cible parfaite : couteau à +"]),
    ("ronchi", ["Grating of 100 lines per inch (3.937 per mm), vertical lines, at -10.20 mm "
                "(inside the centre of curvature), fixed source"],
     ["Réseau de 100 traits par pouce (3.937 par mm), traits verticaux, à -10.20 mm (en deçà "
      "du centre de courbure), source fixe"]),
    ("star", ["λ 560 nm, obstruction 0 mm, p = 1.22 λ f/D = 3.416 µm; in focus the square root "
              "of the intensity, white at the perfect target's peak, faded at the field's edge; "
              "out of focus the intensity, each image white at its own peak, brightened ×N: its "
              "peak is N times below the perfect target's in focus",
              "Measured mirror, test 1: star's Strehl ", ", first dark ring at ",
              " % of the energy within p", "Encircled energy    radius (µm)   1.708",
              "                    measured    ", "                    perfect     "],
     ["λ 560 nm, obstruction 0 mm, p = 1.22 λ f/D = 3.416 µm ; au foyer la racine de "
      "l'intensité, blanche au pic de la cible parfaite, fondue au bord du champ ; hors foyer "
      "l'intensité, chaque image blanche à son propre pic, éclaircie ×N : son pic est N fois "
      "moindre que celui de la cible parfaite au foyer", "Miroir mesuré, test 1 : Strehl de "
      "l'étoile ",
      "Énergie encerclée   rayon (µm)   1.708", "                    mesuré    "]),
    ("spot", ["Rays traced from the transverse aberrations, at the focus of the smallest RMS "
              "spot, over a perfect mirror's diffraction disc, in grey, circled at p = 1.22 λ f/D "
              "= 3.416 µm at 560 nm, obstruction 0 mm",
              "Perfect target: RMS 0.00 µm at the focus +0.0 µm from the paraxial focus, "],
     ["Rayons tracés des aberrations transversales, au foyer de la plus petite tache RMS, sur "
      "le disque de diffraction d'un miroir parfait, en gris, cerclé à p = 1.22 λ f/D = "
      "3.416 µm à 560 nm, obstruction 0 mm",
      "Cible parfaite : RMS 0.00 µm au foyer +0.0 µm du foyer paraxial, "]),
]
MIRROR_LINE = {
    "en": "Mirror D 200 mm, R 2000 mm, f/5.00, target paraboloid (K = -1); distances along the "
          "axis from the paraxial centre of curvature, positive away from the mirror",
    "fr": "Miroir D 200 mm, R 2000 mm, f/5.00, cible paraboloïde (K = -1) ; les distances sur "
          "l'axe depuis le centre de courbure paraxial, positives en s'éloignant du miroir",
}
TITLES = {"foucault": ("Foucault", "Foucault"), "ronchi": ("Ronchi", "Ronchi"),
          "star": ("Star", "Étoile"), "spot": ("Spot", "Tache")}


def check_simulate(program, folder):
    journal = folder / "journal.jsonl"
    (folder / "worked.toml").write_text(TEST_FILES["a.toml"], encoding="utf-8")
    check(run(program, "none", "add", folder / "worked.toml", "--journal", journal)[0] == 0,
          "the test to simulate")
    for kind, english, french in SIMULATIONS:
        texts = {}
        for language in ("none", "en", "fr"):
            pdf = folder / f"{kind}-{language}.pdf"
            status, out, err = run(program, language, "simulate", kind, "--journal", journal,
                                   "--pdf", pdf, "--size", "256")
            check(status == 0 and err == "", f"simulate {kind} in {language}: {status} {err}")
            texts[language] = (out, pdf_text(pdf))
        check(texts["fr"][0] == texts["none"][0], f"simulate {kind} in French is not as with "
              f"no language:\n{texts['fr'][0]}")
        lines = {language: texts[language][0].splitlines() for language in ("en", "fr")}
        for language, words, title in (("en", english, 0), ("fr", french, 1)):
            report = texts[language][0]
            check(lines[language][0].startswith(TITLES[kind][title] + " -- ") and
                  lines[language][-1] == MIRROR_LINE[language] and
                  all(part in report for part in words),
                  f"simulate {kind} in {language}:\n{report}")
        page = " ".join(texts["en"][1].split())
        for words in english[:1] + [MIRROR_LINE["en"][:40]]:
            check(" ".join(words.split()) in page, f"'{words}' not on the English page of "
                  f"{kind}:\n{texts['en'][1]}")
        # The first line, the analysis' name of the test, is the analysis' own.
        heading = {language: lines[language][0].split(" -- ", 1)[1] for language in lines}
        check_english(texts["en"][0] + " " + texts["en"][1], f"simulate {kind}", heading["en"])
        check_french(texts["fr"][0] + " " + texts["fr"][1], f"simulate {kind}", heading["fr"])
    # The pictures' headings and captions.
    page = pdf_text(folder / "foucault-en.pdf")
    for words in ["Measured mirror, test 1", "Perfect target: paraboloid (K = -1)", "knife at +"]:
        check(words in page, f"'{words}' not over the English pictures:\n{page}")
    page = pdf_text(folder / "star-en.pdf")
    for words in ["in focus, field ±", "4 λ inside, field ±", "4 λ outside, field ±",
                  "Perfect target, paraboloid (K = -1): star's Strehl 1.000"]:
        check(words in page, f"'{words}' not under the English star's pictures:\n{page}")
    page = pdf_text(folder / "star-fr.pdf")
    for words in ["au foyer, champ ±", "4 λ en deçà, champ ±", "4 λ au-delà, champ ±",
                  "Cible parfaite, paraboloïde (K = -1) : Strehl de l'étoile 1.000"]:
        check(words in page, f"'{words}' not under the French star's pictures:\n{page}")
    outputs = {language: run(program, language, "simulate", "star", "--json", "--journal",
                             journal) for language in ("none", "en", "fr")}
    check(outputs["none"][0] == 0 and outputs["en"] == outputs["none"] == outputs["fr"],
          "simulate star --json differs between the languages")


# The command, its message in English and in French ("..." for the rest of a message that is
# another part's).
MESSAGES = [
    (["history", "--mirror", "200x"], "couteau: --mirror 200x: not a diameter and a radius in "
     "mm (for example 200/2000)", "couteau: --mirror 200x : ce n'est pas un diamètre et un "
     "rayon en mm (par exemple 200/2000)"),
    (["history", "--json", "--csv"], "couteau: --json and --csv: give one of them",
     "couteau: --json et --csv : donnez l'un des deux"),
    (["mask", "--diameter", "0", "--pdf", "{folder}/m.pdf"],
     "couteau mask: --diameter must be a positive number of mm",
     "couteau mask: --diameter doit être un nombre positif de mm"),
    (["mask", "--diameter", "200", "--zones", "0", "--pdf", "{folder}/m.pdf"],
     "couteau mask: --zones 0: a whole number, 1 to 50",
     "couteau mask: --zones 0 : un nombre entier, de 1 à 50"),
    (["mask", "--diameter", "200", "--radii", "50,40", "--pdf", "{folder}/m.pdf"],
     "couteau mask: the zone radii must increase from the centre outwards",
     "couteau mask: les rayons des zones doivent croître du centre vers le bord"),
    (["simulate", "star", "--side", "left"],
     "couteau simulate: --side is an option of foucault only",
     "couteau simulate: --side est une option de foucault seulement"),
    (["simulate", "laser"], "couteau simulate: 'laser': foucault, ronchi, star or spot",
     "couteau simulate: « laser » : foucault, ronchi, star ou spot"),
    (["simulate", "foucault", "--size", "3"],
     "couteau simulate: --size 3: a whole number from 16 to 4096",
     "couteau simulate: --size 3 : un nombre entier de 16 à 4096"),
    (["simulate", "spot", "{folder}/worked.toml", "--source", "moving"],
     "couteau simulate: {folder}/worked.toml: the test file's source is fixed; --source is for "
     "the tests typed at the screens", "couteau simulate: {folder}/worked.toml : la source du "
     "fichier de test est fixe ; --source est pour les tests tapés aux écrans"),
    (["export", "--toml", "--csv"], "couteau export: --toml and --csv: give one of them",
     "couteau export: --toml et --csv : donnez l'un des deux"),
    (["export", "x1"], "couteau export: 'x1' is not a test number",
     "couteau export: « x1 » n'est pas un numéro de test"),
    # The reason after the file is the platform's.
    (["history", "--plot", "{folder}/no/plot.pdf"],
     "couteau: cannot write {folder}/no/plot.pdf: the folder {folder}/no does not exist",
     "couteau: impossible d'écrire {folder}/no/plot.pdf : ..."),
]

# The command, a description of its options in English and the same in French.
HELP = [
    (["history"], "the tests as a JSON array, for scripts",
     "les tests en tableau JSON, pour les scripts"),
    (["mask"], "the mask as a PDF to print at 100 %", "le masque en PDF, à imprimer à 100 %"),
    (["simulate"], "the measured mirror alone, filling a square picture",
     "le miroir mesuré seul, remplissant une image carrée"),
    (["add"], "the test files, added in their order",
     "les fichiers de test, ajoutés dans leur ordre"),
    (["export"], "write it to FILE, not to standard output",
     "l'écrire dans FILE, non sur la sortie standard"),
]


def check_messages(program, folder):
    journal = folder / "journal.jsonl"
    (folder / "worked.toml").write_text(TEST_FILES["a.toml"], encoding="utf-8")
    check(run(program, "none", "add", folder / "worked.toml", "--journal", journal)[0] == 0,
          "the journal")
    for args, english, french in MESSAGES:
        args = [arg.replace("{folder}", str(folder)) for arg in args]
        if args[0] != "mask":
            args += ["--journal", journal]
        told = {}
        for language in ("none", "en", "fr"):
            status, out, err = run(program, language, *args)
            check(status == 2 and out == "", f"{args} in {language}: {status} {out!r}")
            told[language] = err.rstrip("\n")
        english = english.replace("{folder}", str(folder))
        french = french.replace("{folder}", str(folder))
        check(told["none"] == english and told["en"] == english,
              f"{args}: {told['none']!r} and in English {told['en']!r}")
        check(told["fr"] == french or french.endswith("...") and
              told["fr"].startswith(french[:-3]), f"{args} in French: {told['fr']!r}")
    for args, english, french in HELP:
        for language, words in (("en", english), ("fr", french), ("none", english)):
            status, out, _ = run(program, language, *args, "--help")
            check(status == 0 and words in out, f"{args} --help in {language}:\n{out}")


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as temporary:
        {"history": check_history, "mask": check_mask, "simulate": check_simulate,
         "messages": check_messages}[sys.argv[1]](pathlib.Path(sys.argv[2]),
                                                  pathlib.Path(temporary))
    print("ok")
