#!/usr/bin/env bash
# Runs Tidybook: on the user's Safari bookmarks file when there is one, otherwise on a copy of
# the demo file in a scratch home, so that preferences and backups stay out of the user's own.
# Without a display the scratch copy is sorted from the command line and the report printed.
set -euo pipefail
build=${1:-build}
bin="$(cd "$build" && pwd)/Tidybook"
has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ "$(uname)" = Darwin ]; }

if [ -f "$HOME/Library/Safari/Bookmarks.plist" ]; then
    exec "$bin"
fi

scratch=${TIDYBOOK_SCRATCH_HOME:-$(pwd)/$build/scratch-home}
mkdir -p "$scratch/Library/Safari"
[ -f "$scratch/Library/Safari/Bookmarks.plist" ] || cp examples/Bookmarks.plist "$scratch/Library/Safari/Bookmarks.plist"
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_DATA_HOME="$scratch/.local/share"
echo "No Safari bookmarks file here: using the demo bookmarks in $scratch"
if has_display; then
    exec "$bin"
fi
echo "No display: sorting the demo bookmarks from the command line."
exec "$bin" sort --file "$scratch/Library/Safari/Bookmarks.plist"
