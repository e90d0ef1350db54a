#!/usr/bin/env python3
"""The manual page's translations: `catalogues`, every paragraph, title and example of
doc/couteau.1 translated in each po/man/LANGUAGE.po that po4a.cfg lists (none missing, none
fuzzy), the template what the English page gives; `pages`, each page the build made from them
has the English page's sections and subsections in the same order, under the titles its
catalogue gives them, and names the same options."""

import pathlib
import re
import subprocess
import sys

import polib

from checks import check


def languages(source):
    config = (source / "po" / "man" / "po4a.cfg").read_text(encoding="utf-8")
    listed = re.search(r"^\[po4a_langs\](.*)$", config, re.M)
    return listed.group(1).split() if listed else []


def catalogue(source, language):
    return polib.pofile(str(source / "po" / "man" / f"{language}.po"))


def catalogues(source, build):
    refresh = subprocess.run(["sh", str(source / "scripts" / "update-catalogues.sh"), "--check"],
                             capture_output=True, text=True, timeout=120)
    check(refresh.returncode == 0, f"a template is out of date:\n{refresh.stderr}")
    files = sorted(path.stem for path in (source / "po" / "man").glob("*.po"))
    check(files == sorted(languages(source)) and "fr" in files,
          f"po4a.cfg lists {languages(source)}, po/man holds {files}")
    template = polib.pofile(str(source / "po" / "man" / "couteau.1.pot"))
    paragraphs = {entry.msgid for entry in template}
    check(len(paragraphs) > 100, f"the template holds {len(paragraphs)} messages")
    for language in files:
        translation = catalogue(source, language)
        name = f"po/man/{language}.po"
        check(translation.metadata.get("Language") == language,
              f"{name} names the language {translation.metadata.get('Language')!r}")
        check("charset=UTF-8" in translation.metadata.get("Content-Type", ""),
              f"{name} is not in UTF-8")
        check(not translation.metadata_is_fuzzy and not translation.obsolete_entries(),
              f"{name} has a fuzzy header or obsolete messages")
        held = {entry.msgid for entry in translation if not entry.obsolete}
        check(held == paragraphs, f"{name} lacks {sorted(paragraphs - held)} and holds "
                                  f"{sorted(held - paragraphs)} beyond the template")
        for entry in translation:
            check(entry.msgstr and entry.translated() and not entry.fuzzy,
                  f"{name}: {entry.msgid!r} is not translated")


# A title of a section or subsection, its quotes taken off.
HEADING = re.compile(r'^\.(SH|SS) +"?(.*?)"?$', re.M)
OPTION = re.compile(r"--[a-z][a-z-]*")


def outline(page):
    return HEADING.findall(page)


def options(page):
    return set(OPTION.findall(page.replace("\\-", "-")))


def pages(source, build):
    english = (source / "doc" / "couteau.1").read_text(encoding="utf-8")
    for language in languages(source):
        path = build / "share" / "man" / language / "man1" / "couteau.1"
        check(path.is_file(), f"the build made no {path}")
        raw = path.read_bytes()
        check(raw.isascii(), f"{path} is not ASCII: its letters are not groff escapes")
        page = raw.decode("ascii")
        titles = {entry.msgid: entry.msgstr for entry in catalogue(source, language)}
        expected = [(level, titles.get(title, title)) for level, title in outline(english)]
        check(outline(page) == expected,
              f"{path}: the sections {outline(page)}, not the English page's {expected}")
        check(options(page) == options(english),
              f"{path}: the options {sorted(options(page) ^ options(english))} differ from "
              f"the English page's")


def main():
    mode, source, build = sys.argv[1], *map(pathlib.Path, sys.argv[2:4])
    {"catalogues": catalogues, "pages": pages}[mode](source, build)
    print("ok")


if __name__ == "__main__":
    main()
