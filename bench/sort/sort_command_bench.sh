#!/bin/sh
# Whole-process timing of "Tidybook sort" on generated bookmarks files (made here, in a temporary
# folder, and removed afterwards; never committed). Each timed run sorts a fresh unsorted copy.
#
#   bench/sort/sort_command_bench.sh [BUILD_FOLDER] [COUNT...]
#
# BUILD_FOLDER defaults to ./build; COUNT defaults to 100000 and 1000000. Needs hyperfine.
set -eu
. "$(dirname "$0")/../bench_env.sh"
for count in $counts; do
    "$build/tidybook-generate" "$count" --dupes 0.2 -o "$work/unsorted-$count.plist"
    cp "$work/unsorted-$count.plist" "$work/sorted-$count.plist"
    "$build/Tidybook" sort --file "$work/sorted-$count.plist" >/dev/null
    runs=$(runs_for "$count")
    hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/result-$count.md" \
        --command-name "sort $count (unsorted file: read, sort, write)" \
        --prepare "cp '$work/unsorted-$count.plist' '$work/file.plist'; rm -rf '$HOME/.local/share'" \
        "'$build/Tidybook' sort --file '$work/file.plist'" \
        --command-name "sort $count (already in order: read, sort, nothing written)" \
        --prepare "cp '$work/sorted-$count.plist' '$work/file.plist'" \
        "'$build/Tidybook' sort --file '$work/file.plist'" \
        --command-name "sort $count by domain, dry run" \
        --prepare "cp '$work/unsorted-$count.plist' '$work/file.plist'" \
        "'$build/Tidybook' sort --file '$work/file.plist' --dry-run --set keySortBy=2" \
        --command-name "sort $count with numbers by value (unsorted file: read, sort, write)" \
        --prepare "cp '$work/unsorted-$count.plist' '$work/file.plist'; rm -rf '$HOME/.local/share'" \
        "'$build/Tidybook' sort --file '$work/file.plist' --set sortNumbersByValue=true" \
        --command-name "sort $count in the language's order (unsorted file: read, sort, write)" \
        --prepare "cp '$work/unsorted-$count.plist' '$work/file.plist'; rm -rf '$HOME/.local/share'" \
        "'$build/Tidybook' sort --file '$work/file.plist' --set sortByLanguage=true" \
        --command-name "sort $count with both (unsorted file: read, sort, write)" \
        --prepare "cp '$work/unsorted-$count.plist' '$work/file.plist'; rm -rf '$HOME/.local/share'" \
        "'$build/Tidybook' sort --file '$work/file.plist' --set sortNumbersByValue=true --set sortByLanguage=true"
    cat "$work/result-$count.md"
    # One run's own breakdown of the time (read and write are the plain parse-and-save), by default,
    # then with numbers by value and the language's order.
    for settings in "" "--set sortNumbersByValue=true --set sortByLanguage=true"; do
        cp "$work/unsorted-$count.plist" "$work/file.plist"
        # shellcheck disable=SC2086 # the settings are words
        "$build/Tidybook" sort --file "$work/file.plist" $settings | grep 'time:'
    done
done
