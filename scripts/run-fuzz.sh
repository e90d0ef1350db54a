#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time, each on a fresh copy of its seeds
# (fuzz/corpus/<target>), and fails on the first finding; the input that found it is kept in
# BUILD/fuzz-findings/.
#   scripts/run-fuzz.sh BUILD SECONDS
set -eu
cd "$(dirname "$0")/.."
build=$1
seconds=$2
findings="$build/fuzz-findings"
mkdir -p "$findings"
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus="$build/fuzz-corpus/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp fuzz/corpus/"$name"/* "$corpus"/
  # A test file's keys and values nested deep take more than 4 kB to reach past the depth that
  # its reader refuses.
  max_len=4096
  if [ "$name" = measurement_toml ]; then
    max_len=16384
  fi
  echo "Fuzzing $name for $seconds s"
  # A run that takes more than 10 s is a hang; libFuzzer then fails as for a crash.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "$corpus" >"$findings/$name.log" 2>&1; then
    tail -n 60 "$findings/$name.log"
    echo "Fuzzing $name found a fault; the input is in $findings/"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$findings/$name.log" | sed "s/^/  $name: /"
done
