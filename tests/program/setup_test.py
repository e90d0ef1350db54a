#!/usr/bin/env python3
"""The set-up: the packages split between running and testing, make run's options, make install
and its manual page."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from checks import check

RUN_TOOLS = {"cmake", "g++", "libsdl2-dev", "libcairo2-dev", "fonts-dejavu-core"}
TEST_TOOLS = {"libgtest-dev", "libbenchmark-dev", "clang-14", "xvfb", "xdotool", "imagemagick",
              "python3-pexpect", "poppler-utils", "strace"}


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
    page = prefix / "share" / "man" / "man1" / "couteau.1"
    check(installed.is_file() and os.access(installed, os.X_OK), "no bin/couteau")
    check(page.is_file(), "no share/man/man1/couteau.1")
    usage = subprocess.run([str(installed), "--help"], capture_output=True, text=True).stdout
    manual = page.read_text(encoding="utf-8").replace("\\-", "-")
    for option in re.findall(r"^\s+(?:-h, )?(--[a-z-]+)", usage, re.M):
        check(option in manual, f"the manual page does not tell {option}")
    for section in ("OPTIONS", "KEY FILE", "EXIT STATUS", "FILES"):
        check(f".SH {section}" in manual, f"the manual page has no {section}")
    # The installed program finds its modules under the prefix: it writes a PDF.
    keys, pdf = folder / "keys.txt", folder / "paper.pdf"
    keys.write_text("200\n2000\n\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\nIref\nab",
                    encoding="utf-8")
    result = subprocess.run([str(installed), "--keys", str(keys), f"--printer=pdf:{pdf}"],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0 and pdf.read_bytes().startswith(b"%PDF-"),
          f"the installed program writes no PDF: {result.stderr}")
    if shutil.which("groff"):
        rendered = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", str(page)],
                                  capture_output=True, text=True)
        check(rendered.returncode == 0 and not rendered.stderr,
              f"the manual page does not render cleanly: {rendered.stderr}")


def main():
    mode, source, build, program = sys.argv[1], *map(pathlib.Path, sys.argv[2:5])
    with tempfile.TemporaryDirectory(prefix="couteau-") as folder:
        {"deps": deps, "make-run": make_run, "install": install}[mode](
            source, build, program, pathlib.Path(folder))
    print("ok")


if __name__ == "__main__":
    main()
