#!/usr/bin/env python3
"""The set-up: the packages split between running and testing, make run's options, make install
and its manual pages, in English and in French."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile

from checks import check

RUN_TOOLS = {"cmake", "g++", "libx11-dev", "libcairo2-dev", "libtomlplusplus-dev",
             "fonts-dejavu-core", "gettext", "po4a", "groff-base"}
TEST_TOOLS = {"libgtest-dev", "libbenchmark-dev", "clang-14", "xvfb", "xdotool", "imagemagick",
              "python3-pexpect", "poppler-utils", "strace", "python3-polib", "man-db", "locales"}
# The worked example, then a printing.
# Each manual page under the prefix's share/man: the titles, in its language, of sections it must
# have and of the parts of each subcommand's section, and how man's text of it starts, its spaces
# as one.
MANUAL_PAGES = {
    "man1": {"sections": ("OPTIONS", "KEY FILE", "EXIT STATUS", "FILES"),
             "parts": ("Options", "Output", "Exit status", "Example"),
             "name": "NAME couteau - reduce the readings"},
    "fr/man1": {"sections": ("OPTIONS", "FICHIER DE TOUCHES", "CODE DE RETOUR", "FICHIERS"),
                "parts": ("Options", "Sortie", "Code de retour", "Exemple"),
                "name": "NOM couteau - dépouiller les lectures"},
}
HEADING = re.compile(r'^\.(?:SH|SS) +"?(.*?)"?$', re.M)
WORKED_EXAMPLE_KEYS = "200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\nIref\nab"


def packages(source, folder, which):
    """The packages install-deps.sh asks apt-get for on a machine that has none of them."""
    fake = folder / "bin"
    fake.mkdir(exist_ok=True)
    for name, script in (("dpkg-query", "exit 1"), ("id", "echo 0"),
                         ("apt-get", f"echo \"$@\" >> '{folder}/apt-get'")):
        (fake / name).write_text(f"#!/bin/sh\n{script}\n")
        (fake / name).chmod(0o755)
    (folder / "apt-get").unlink(missing_ok=True)
    result = subprocess.run(["sh", str(source / "scripts" / "install-deps.sh"), which],
                            env=dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}"),
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"install-deps.sh {which}: {result.stderr}")
    install = [line for line in (folder / "apt-get").read_text().splitlines() if " install " in line]
    check(len(install) == 1, f"install-deps.sh {which}: {install}")
    return set(install[0].split()) - {"-o", "DPkg::Lock::Timeout=600", "install", "-y", "-qq",
                                      "--no-install-recommends"}


def deps(source, build, program, folder):
    run, test = packages(source, folder, "run"), packages(source, folder, "test")
    check(RUN_TOOLS <= run and not run & TEST_TOOLS, f"make run installs {sorted(run)}")
    check(RUN_TOOLS | TEST_TOOLS <= test, f"make test installs {sorted(test)}")


def make_run(source, build, program, folder):
    result = subprocess.run(["make", "-n", "-C", str(source), "run", f"BUILD_DIR={build}",
                             "ARGS=--window --date 12-31-2026"],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"make -n run: {result.stderr}")
    check(f"{build}/src/couteau --window --date 12-31-2026" in result.stdout,
          f"make run does not pass ARGS: {result.stdout}")


def install(source, build, program, folder):
    prefix = folder / "prefix"
    result = subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"cmake --install: {result.stderr}")
    installed = prefix / "bin" / "couteau"
    check(installed.is_file() and os.access(installed, os.X_OK), "no bin/couteau")
    usage = subprocess.run([str(installed), "--help"], capture_output=True, text=True).stdout
    commands = re.findall(r"^Subcommands:\n((?:  \S.*\n)+)", usage, re.M)
    names = [line.split()[0] for line in commands[0].splitlines()] if commands else []
    check(names == ["add", "amend", "analyse", "compare", "export", "history", "mask", "sheet",
                     "simulate"],
          f"the subcommands: {names}")
    usages = {name: subprocess.run([str(installed), name, "--help"], capture_output=True,
                                   text=True).stdout for name in names}
    for folder_name, titles in MANUAL_PAGES.items():
        manual_page(prefix / "share" / "man" / folder_name / "couteau.1", titles, usage, usages)
    manual_languages(prefix, folder)
    # The installed program finds its modules under the prefix: it writes a PDF.
    keys, pdf = folder / "keys.txt", folder / "paper.pdf"
    keys.write_text(WORKED_EXAMPLE_KEYS, encoding="utf-8")
    result = subprocess.run([str(installed), "--keys", str(keys), f"--printer=pdf:{pdf}"],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0 and pdf.read_bytes().startswith(b"%PDF-"),
          f"the installed program writes no PDF: {result.stderr}")
    # And its catalogues: English when asked, on a machine that need not have the locale.
    for language in ("en", "fr"):
        catalogue = prefix / "share" / "locale" / language / "LC_MESSAGES" / "couteau.mo"
        check(catalogue.is_file(), f"no {catalogue.relative_to(prefix)}")
    screens = folder / "screens"
    english = {name: value for name, value in os.environ.items()
               if name not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    result = subprocess.run([str(installed), "--keys", str(keys), "--screens", str(screens),
                             f"--printer=pdf:{pdf}"],
                            env=dict(english, LANG="en_US.UTF-8"),
                            capture_output=True, text=True, timeout=60)
    first = (screens / "001.txt").read_text(encoding="utf-8") if screens.is_dir() else ""
    check(result.returncode == 0 and "Optical diameter in mm..:" in first,
          f"the installed program is not in English: {result.stderr}{first}")


def manual_page(page, titles, usage, usages):
    """The page tells every option of --help, has the sections of its titles, and one section
    for each subcommand, with its parts, that tells every option of the subcommand's --help; it
    renders without a warning."""
    check(page.is_file(), f"no {page}")
    manual = page.read_text(encoding="utf-8").replace("\\-", "-")
    for option in re.findall(r"^\s+(?:-h, )?(--[a-z-]+)", usage, re.M):
        check(option in manual, f"{page} does not tell {option}")
    for section in titles["sections"]:
        check(section in HEADING.findall(manual), f"{page} has no {section}")
    for name, command_usage in usages.items():
        found = re.search(rf'^\.SH "COUTEAU {name.upper()}"\n(.*?)(?=^\.SH )', manual, re.M | re.S)
        check(found, f"{page} has no section for couteau {name}")
        section = found.group(1)
        for part in titles["parts"]:
            check(part in HEADING.findall(section), f"{page}: couteau {name}: no {part}")
        for option in re.findall(r"^\s+(?:-h, )?(--[a-z-]+)", command_usage, re.M):
            check(option == "--help" or option in section,
                  f"{page}: couteau {name}: its section does not tell {option}")
    rendered = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", str(page)],
                              capture_output=True, text=True)
    check(rendered.returncode == 0 and not rendered.stderr,
          f"{page} does not render cleanly: {rendered.stderr}")


def manual_languages(prefix, folder):
    """man finds the page of the language asked for under the prefix, as the locale or -L asks:
    a French locale (generated here, as on a machine that has it), LANGUAGE under a locale that
    is not C, or -L fr; English otherwise."""
    locales = folder / "locales"
    locales.mkdir()
    made = subprocess.run(["localedef", "-i", "fr_FR", "-f", "UTF-8",
                           str(locales / "fr_FR.UTF-8")], capture_output=True, text=True,
                          timeout=120)
    check(made.returncode == 0, f"localedef fr_FR.UTF-8: {made.stderr}")
    english, french = MANUAL_PAGES["man1"]["name"], MANUAL_PAGES["fr/man1"]["name"]
    page = prefix / "share" / "man" / "fr" / "man1" / "couteau.1"
    for args, environment, expected in (
            (["couteau"], {"LANG": "C.UTF-8"}, english),
            (["couteau"], {"LANG": "C.UTF-8", "LANGUAGE": "en"}, english),
            (["-L", "fr", "couteau"], {"LANG": "C.UTF-8"}, french),
            (["couteau"], {"LANG": "C.UTF-8", "LANGUAGE": "fr"}, french),
            (["couteau"], {"LANG": "fr_FR.UTF-8", "LOCPATH": str(locales)}, french),
            (["-l", str(page)], {"LANG": "C.UTF-8"}, french)):
        shown = subprocess.run(["man", *args],
                               env=dict(environment, PATH=os.environ["PATH"],
                                        MANPATH=str(prefix / "share" / "man"), MANPAGER="cat",
                                        MANWIDTH="80"),
                               capture_output=True, text=True, timeout=60)
        check(shown.returncode == 0 and expected in " ".join(shown.stdout.split()),
              f"man {args} with {environment} does not show {expected!r}: "
              f"{shown.stderr}{shown.stdout[:300]}")


def check_module_refused(args, module, folder, made):
    """One line on standard error naming the module, status 2, before any key: nothing shown,
    nothing made."""
    result = subprocess.run(args, capture_output=True, text=True, timeout=60)
    check(result.returncode == 2, f"{args}: status {result.returncode}: {result.stderr}")
    lines = result.stderr.splitlines()
    check(len(lines) == 1 and str(module) in lines[0], f"{args}: {result.stderr!r}")
    check(not result.stdout, f"{args}: {result.stdout!r}")
    check(not any(path.exists() for path in made), f"{args}: {[str(p) for p in made]} made")


def broken_modules(source, build, program, folder):
    """A module cut short over the installed one, as a copy that stopped or a full disk leaves
    it, or one removed: refused in one line, never mapped (SIGBUS)."""
    prefix = folder / "prefix"
    result = subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"cmake --install: {result.stderr}")
    installed, modules = prefix / "bin" / "couteau", prefix / "lib" / "couteau"
    keys, pdf, screens = folder / "keys.txt", folder / "paper.pdf", folder / "screens"
    keys.write_text(WORKED_EXAMPLE_KEYS, encoding="utf-8")
    printing = [str(installed), "--keys", str(keys), "--screens", str(screens)]
    for name in ("couteau_plots.so", "couteau_pdf.so"):
        module = modules / name
        whole = module.read_bytes()
        module.write_bytes(whole[:len(whole) // 2])
    mask = folder / "mask.pdf"
    check_module_refused([str(installed), "mask", "--diameter", "150", "--pdf", str(mask)],
                         modules / "couteau_plots.so", folder, [mask])
    for printer in (f"pdf:{pdf}", "lp:couteau-none"):
        check_module_refused(printing + ["--printer", printer], modules / "couteau_pdf.so",
                             folder, [pdf, screens])
    (modules / "couteau_pdf.so").unlink()
    check_module_refused(printing + [f"--printer=pdf:{pdf}"], modules / "couteau_pdf.so", folder,
                         [pdf, screens])


def main():
    mode, source, build, program = sys.argv[1], *map(pathlib.Path, sys.argv[2:5])
    with tempfile.TemporaryDirectory(prefix="couteau-") as folder:
        {"deps": deps, "make-run": make_run, "install": install,
         "broken-modules": broken_modules}[mode](
            source, build, program, pathlib.Path(folder))
    print("ok")


if __name__ == "__main__":
    main()
