#!/usr/bin/env bash
# Runs the whole test suite:
#   1. the normal build (gcc) and its tests, fuzz seeds replayed;
#   2. a clang build with address and undefined-behaviour sanitizers: the tests again,
#      then a short libFuzzer run of every fuzz target from its seeds.
# FUZZ_SECONDS sets the length of each fuzz run (default 10; 0 skips fuzzing).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
jobs=$(nproc 2>/dev/null || echo 2)

scripts/deps.sh test
scripts/configure.sh
ninja -C build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DPEX_SANITIZE=ON -DPEX_FUZZ=ON -DPEX_BENCH=OFF -DPEX_APP=OFF >/dev/null
ninja -C build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-san --output-on-failure -j"$jobs"

seconds=${FUZZ_SECONDS:-10}
if [ "$seconds" != 0 ]; then
  for target in build-san/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    work=$(mktemp -d)
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    echo "fuzzing $name for ${seconds}s"
    status=0
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" "${seeds[@]}" >"$work.log" 2>&1 || status=$?
    grep -E 'stat::number_of_executed_units' "$work.log" || true
    if [ "$status" -ne 0 ]; then cat "$work.log"; echo "fuzz target $name failed"; exit 1; fi
    rm -rf "$work" "$work.log"
  done
fi
echo "All tests passed."
