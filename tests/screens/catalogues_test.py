#!/usr/bin/env python3
"""The catalogues of po/: the template holds every text the sources mark, every language holds
every one of them translated (none empty, none fuzzy), and every translation of a screen or
paper text fits the place of the French one, as the function that marks it says in the comment
xgettext writes beside it: no longer, exactly as long, or a row of its own; a number template
keeps its fields where they are; an answer is a lower-case letter or word that no other answer
of its menu takes; a message with values keeps each of them ("{file}"), and a message with
plural forms has all its language's forms."""

import pathlib
import re
import subprocess
import sys

import polib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "program"))
from checks import check  # noqa: E402

# The rules, by the words of the comment each marking function gives its texts.
NO_LONGER = "no longer than the French text"
AS_LONG = "exactly as long as the French text"
OWN_ROW = "on a row of its own"
ANSWER = "An answer typed at the keyboard"
ROW_WIDTH = 79

# A number field of a template: a run of # with at most one point among them.
FIELD = re.compile(r"#+(?:\.#*)?|\.#+")


# A value of a message: its name in braces.
VALUE = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")


def values(text):
    return set(VALUE.findall(text))


def fields(template):
    return [(m.start(), m.group()) for m in FIELD.finditer(template)]


def key(entry):
    return (entry.msgctxt, entry.msgid)


def in_cp437(text):
    try:
        text.encode("cp437")
        return True
    except UnicodeEncodeError:
        return False


def rules(entry):
    """The comments xgettext wrote beside the text, as one line."""
    return " ".join(entry.comment.split())


def fits(entry):
    """What is wrong with the translation of a screen or paper text, or None."""
    french, text = entry.msgid, entry.msgstr
    if not in_cp437(text):
        return "has a character that code page 437 lacks"
    if AS_LONG in rules(entry) and len(text) != len(french):
        return f"is {len(text)} columns long, not {len(french)}"
    if NO_LONGER in rules(entry) and len(text) > len(french):
        return f"is {len(text)} columns long, more than {len(french)}"
    if OWN_ROW in rules(entry) and len(text) > ROW_WIDTH:
        return f"is {len(text)} columns long, more than a row's {ROW_WIDTH}"
    if fields(text) != fields(french):
        return f"has the number fields {fields(text)}, not {fields(french)}"
    return None


def answers_fit(name, entries):
    """Each answer a lower-case letter (a word for a word), none of them taken by another
    answer of its context, the French answers included."""
    contexts = {}
    for entry in entries:
        if ANSWER in rules(entry):
            contexts.setdefault(entry.msgctxt, []).append(entry)
    for context, answers in contexts.items():
        for entry in answers:
            where = f"{name}: the answer {entry.msgid!r} of {context!r}"
            check(re.fullmatch("[a-z]" if len(entry.msgid) == 1 else "[a-z]+", entry.msgstr),
                  f"{where} is {entry.msgstr!r}: a lower-case letter or word")
            for other in answers:
                if other is not entry:
                    check(entry.msgstr not in (other.msgid, other.msgstr),
                          f"{where} is {entry.msgstr!r}, which answers {other.msgid!r}")


def translations(entry):
    """The translation, or each plural form of it."""
    if entry.msgid_plural:
        return [entry.msgstr_plural[i] for i in sorted(entry.msgstr_plural)]
    return [entry.msgstr]


def values_kept(name, entry, forms):
    """Every form shows the values of the message, and none that it does not have; a plural
    form may leave out the count, as English "one test" does."""
    written = values(entry.msgid) | values(entry.msgid_plural or "")
    needed = written - {"count"} if entry.msgid_plural else written
    allowed = written | {"count"} if entry.msgid_plural else written
    for form in forms:
        check(needed <= values(form) <= allowed,
              f"{name}: {entry.msgid!r} becomes {form!r}, whose values are "
              f"{sorted(values(form))}, not {sorted(written)}")


def main():
    source = pathlib.Path(sys.argv[1])
    extract = subprocess.run(["sh", str(source / "scripts" / "update-catalogues.sh"), "--check"],
                             capture_output=True, text=True, timeout=120)
    check(extract.returncode == 0, f"the template is out of date:\n{extract.stderr}")
    template = polib.pofile(str(source / "po" / "couteau.pot"))
    marked = {key(entry) for entry in template}
    check(marked, "the template holds no text")
    languages = sorted((source / "po").glob("*.po"))
    check({path.stem for path in languages} >= {"en", "fr"}, f"languages: {languages}")
    for path in languages:
        catalogue = polib.pofile(str(path))
        name = path.name
        check(catalogue.metadata.get("Language") == path.stem,
              f"{name} names the language {catalogue.metadata.get('Language')!r}")
        check("charset=UTF-8" in catalogue.metadata.get("Content-Type", ""),
              f"{name} is not in UTF-8")
        check(not catalogue.metadata_is_fuzzy and not catalogue.obsolete_entries(),
              f"{name} has a fuzzy header or obsolete messages")
        plural_forms = re.search(r"nplurals\s*=\s*(\d+)", catalogue.metadata.get("Plural-Forms", ""))
        check(plural_forms, f"{name} has no Plural-Forms")
        entries = [entry for entry in catalogue if not entry.obsolete]
        held = {key(entry) for entry in entries}
        check(held == marked, f"{name} lacks {sorted(marked - held, key=str)} and holds "
                              f"{sorted(held - marked, key=str)} beyond the template")
        for entry in entries:
            where = f"{name}: {entry.msgid!r}"
            forms = translations(entry)
            check(all(forms) and entry.translated() and not entry.fuzzy,
                  f"{where} is not translated")
            check(not entry.msgid_plural or len(forms) == int(plural_forms.group(1)),
                  f"{where} has {len(forms)} plural forms, not {plural_forms.group(1)}")
            values_kept(name, entry, forms)
            if any(rule in rules(entry) for rule in (NO_LONGER, AS_LONG, OWN_ROW)):
                problem = fits(entry)
                check(problem is None, f"{where} becomes {entry.msgstr!r}, which {problem}")
        answers_fit(name, entries)
    print("ok")


if __name__ == "__main__":
    main()
