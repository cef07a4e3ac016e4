#!/usr/bin/env bash
# make bench: every benchmark program, then the whole-process timings of the command line (on
# files generated on the fly). Usage: scripts/bench.sh [BUILD]
set -euo pipefail
build=${1:-build}
for program in "$build"/bench/bench_*; do
    echo "== $(basename "$program")"
    "$program" --benchmark_counters_tabular=true
done
bench/sort/sort_command_bench.sh "$build"
bench/dupes/dupes_command_bench.sh "$build"
bench/dupes/dupes_copies_bench.sh "$build" 100000
bench/restore_list_bench.sh "$build"
