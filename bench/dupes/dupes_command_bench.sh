#!/bin/sh
# Whole-process timing of "Tidybook dupes" on generated bookmarks files with 20% of the bookmarks
# copying an earlier address (made here, in a temporary folder, and removed afterwards; never
# committed). Each Delete All run works on a fresh copy.
#
#   bench/dupes/dupes_command_bench.sh [BUILD_FOLDER] [COUNT...]
#
# BUILD_FOLDER defaults to ./build; COUNT defaults to 100000 and 1000000. Needs hyperfine.
set -eu
. "$(dirname "$0")/../bench_env.sh"
for count in $counts; do
    "$build/tidybook-generate" "$count" --dupes 0.2 -o "$work/dupes-$count.plist"
    runs=$(runs_for "$count")
    hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/result-$count.md" \
        --command-name "dupes $count (read, analyse, list as JSON)" \
        "'$build/Tidybook' dupes --file '$work/dupes-$count.plist' --json >/dev/null" \
        --command-name "dupes $count --delete-all (read, analyse, Delete All, dispose, write)" \
        --prepare "cp '$work/dupes-$count.plist' '$work/file.plist'; rm -rf '$HOME/.local/share'" \
        "'$build/Tidybook' dupes --delete-all --file '$work/file.plist' >/dev/null"
    cat "$work/result-$count.md"
done
