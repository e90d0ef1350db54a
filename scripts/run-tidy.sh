#!/bin/sh
# clang-tidy with the checks of .clang-tidy over every C++ source the build compiles, from the
# build's compile_commands.json (default build/); any finding fails.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
run-clang-tidy-14 -quiet -p "$build" -clang-tidy-binary clang-tidy-14 \
  "^$(pwd)/(src|tests|bench)/"
