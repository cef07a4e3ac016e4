#!/bin/sh
# Whole-process timing of "Tidybook sort" on generated bookmarks files (made here, in a temporary
# folder, and removed afterwards; never committed). Each timed run sorts a fresh unsorted copy.
#
#   bench/sort/sort_command_bench.sh [BUILD_FOLDER] [COUNT...]
#
# BUILD_FOLDER defaults to ./build; COUNT defaults to 100000 and 1000000. Needs hyperfine.
set -eu
build=$(cd "${1:-build}" && pwd)
[ $# -gt 0 ] && shift
counts=${*:-100000 1000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/tidybook-sort-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
# A private home: the sort time is stored in the preferences and backups go to the data folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
for count in $counts; do
    "$build/tidybook-generate" "$count" --dupes 0.2 -o "$work/unsorted-$count.plist"
    cp "$work/unsorted-$count.plist" "$work/sorted-$count.plist"
    "$build/Tidybook" sort --file "$work/sorted-$count.plist" >/dev/null
    runs=10
    [ "$count" -ge 1000000 ] && runs=3
    hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/result-$count.md" \
        --command-name "sort $count (unsorted file: read, sort, write)" \
        --prepare "cp '$work/unsorted-$count.plist' '$work/file.plist'; rm -rf '$HOME/.local/share'" \
        "'$build/Tidybook' sort --file '$work/file.plist'" \
        --command-name "sort $count (already in order: read, sort, nothing written)" \
        --prepare "cp '$work/sorted-$count.plist' '$work/file.plist'" \
        "'$build/Tidybook' sort --file '$work/file.plist'" \
        --command-name "sort $count by domain, dry run" \
        --prepare "cp '$work/unsorted-$count.plist' '$work/file.plist'" \
        "'$build/Tidybook' sort --file '$work/file.plist' --dry-run --set keySortBy=2"
    cat "$work/result-$count.md"
    # One run's own breakdown of the time.
    cp "$work/unsorted-$count.plist" "$work/file.plist"
    "$build/Tidybook" sort --file "$work/file.plist" | grep 'time:'
done
