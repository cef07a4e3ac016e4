#!/bin/sh
# Whole-process timing of "Tidybook restore --list" with 20 backups of a generated bookmarks file
# (made here by 20 sorts that each rewrite the file, in a temporary folder removed afterwards;
# never committed). The list reads the summary kept beside each backup, not the backups.
#
#   bench/restore_list_bench.sh [BUILD_FOLDER] [COUNT...]
#
# BUILD_FOLDER defaults to ./build; COUNT defaults to 100000 and 1000000. Needs hyperfine.
set -eu
. "$(dirname "$0")/bench_env.sh"
for count in $counts; do
    "$build/tidybook-generate" "$count" --dupes 0.2 -o "$work/file-$count.plist"
    for i in $(seq 0 19); do # by title, by address, by domain in turn: each sort changes the file
        "$build/Tidybook" sort --file "$work/file-$count.plist" --set keySortBy=$((i % 3)) >/dev/null
    done
    "$build/Tidybook" restore --file "$work/file-$count.plist" --list | head -3
    hyperfine --runs 10 --warmup 1 --command-name "restore --list, 20 backups of $count bookmarks" \
        "'$build/Tidybook' restore --file '$work/file-$count.plist' --list"
done
