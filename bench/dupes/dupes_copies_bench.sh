#!/bin/sh
# Whole-process timing and peak memory of "Tidybook dupes" on generated files in which every
# bookmark has one and the same address (COUNT copies make COUNT(COUNT-1)/2 pairs), in XML and in
# binary form (made here, in a temporary folder, and removed afterwards; never committed).
# Each deleting run works on a fresh copy.
#
#   bench/dupes/dupes_copies_bench.sh [BUILD_FOLDER] [COUNT...]
#
# BUILD_FOLDER defaults to ./build; COUNT defaults to 100000 and 1000000. Needs hyperfine and
# GNU time (/usr/bin/time) for the peak memory.
set -eu
. "$(dirname "$0")/../bench_env.sh"
for count in $counts; do
    for form in xml binary; do
        file="$work/same-$count-$form.plist"
        if [ "$form" = binary ]; then
            "$build/tidybook-generate" "$count" --same-address --binary -o "$file"
        else
            "$build/tidybook-generate" "$count" --same-address -o "$file"
        fi
        runs=$(runs_for "$count")
        hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/list.md" \
            --command-name "dupes --groups, $count copies ($form)" \
            "'$build/Tidybook' dupes --file '$file' --groups >/dev/null" \
            --command-name "dupes --groups --json, $count copies ($form)" \
            "'$build/Tidybook' dupes --file '$file' --groups --json >/dev/null"
        hyperfine --runs "$runs" --warmup 1 --export-markdown "$work/delete.md" \
            --prepare "cp '$file' '$work/file.plist'; rm -rf '$HOME/.local/share'" \
            --command-name "dupes --delete-all, $count copies ($form)" \
            "'$build/Tidybook' dupes --delete-all --file '$work/file.plist' >/dev/null" \
            --command-name "dupes --delete-same-folder, $count copies ($form)" \
            "'$build/Tidybook' dupes --delete-same-folder --file '$work/file.plist' >/dev/null"
        cat "$work/list.md" "$work/delete.md"
        /usr/bin/time -f "peak memory of dupes --groups, $count copies ($form): %M KB" \
            "$build/Tidybook" dupes --file "$file" --groups >/dev/null
        cp "$file" "$work/file.plist"
        /usr/bin/time -f "peak memory of dupes --delete-all, $count copies ($form): %M KB" \
            "$build/Tidybook" dupes --delete-all --file "$work/file.plist" >/dev/null
        # The pair listing is written as the pairs are made: its memory stays flat however long
        # it runs (here cut off after 10 seconds).
        /usr/bin/time -f "peak memory of the pair listing after 10 s, $count copies ($form): %M KB" \
            timeout 10 "$build/Tidybook" dupes --file "$file" >"$work/pairs.txt" || true
        echo "pairs listed in 10 s: $(grep -c '^[0-9]*\. ' "$work/pairs.txt")"
        rm -f "$work/pairs.txt"
    done
done
