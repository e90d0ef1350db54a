#!/bin/sh
# clang-tidy with the checks of .clang-tidy over the C++ sources of the given folders (default
# src, tests, bench and tools) that a build compiles, from its compile_commands.json (default
# build/); any finding fails. The fuzz targets are in the fuzzing build only: run-tidy.sh build-fuzz fuzz.
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
folders=$(echo "${2:-src tests bench tools}" | tr ' ' '|')
run-clang-tidy-14 -quiet -p "$build" -clang-tidy-binary clang-tidy-14 "^$(pwd)/($folders)/"
