#!/usr/bin/env bash
# Takes a screenshot of each window under Xvfb (for the README): Welcome, Preferences, Results
# (after a sort, with what it changed), Preview Sort, Duplicates and Progress, on the demo
# bookmarks in a scratch home. Needs xvfb, xdotool and imagemagick.
# Usage: [SCREENSHOT_DISPLAY=:91] scripts/screenshots.sh [BUILD] [OUTPUT-FOLDER]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-docs/screenshots}" && cd "${2:-docs/screenshots}" && pwd)
bin="$build/Tidybook"
scratch=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT
export DISPLAY=${SCREENSHOT_DISPLAY:-:91} HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_DATA_HOME="$scratch/.local/share"
Xvfb "$DISPLAY" -screen 0 1280x900x24 >/dev/null 2>&1 &
sleep 1
mkdir -p "$scratch/Library/Safari"
cp examples/Bookmarks.plist "$scratch/Library/Safari/Bookmarks.plist"

window() { # the id of the visible window whose title matches
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.2
    done
    echo "no window \"$1\"" >&2
    return 1
}
shoot() { sleep 0.8; import -window "$(window "$1")" "$out/$2.png"; echo "$out/$2.png"; }

# First run: the welcome window, then the preferences.
"$bin" & app=$!
shoot "Welcome" welcome
press() { xdotool windowfocus --sync "$(window "$1")" 2>/dev/null || true; sleep 0.3; xdotool key "$2"; }
press Welcome ctrl+k
shoot "Preferences" preferences
kill $app; wait $app 2>/dev/null || true

# Stored preferences without a schedule (so the user's crontab is not touched) and no sort on
# launch: Preview Sort (Bookmarks menu) on the unsorted demo file.
"$bin" prefs --set autoSort=false --set sortOnLaunch=false --save >/dev/null 2>&1
"$bin" & app=$!
press "^Tidybook$" alt+b
sleep 0.3; xdotool key Down Return # the menu's second item: Preview Sort…
shoot "Preview Sort" preview
press "Preview Sort" Return # Sort: the results tell what changed
shoot "^Tidybook$" results
press "^Tidybook$" ctrl+f # Fix Duplicates
shoot "Duplicates" duplicates
kill $app; wait $app 2>/dev/null || true

# A large file, to catch the progress window while it sorts.
"$bin" prefs --set sortOnLaunch=true --save >/dev/null 2>&1
"$build/tidybook-generate" 400000 --dupes 0.2 -o "$scratch/Library/Safari/Bookmarks.plist"
"$bin" & app=$!
sleep 1.5
import -window "$(window Tidybook)" "$out/progress.png" && echo "$out/progress.png"
kill $app; wait $app 2>/dev/null || true
