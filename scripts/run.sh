#!/usr/bin/env bash
# Runs Tidybook: on the user's Safari bookmarks file when there is one, otherwise on a copy of
# the demo file in a scratch home, so that preferences and backups stay out of the user's own.
set -euo pipefail
build=${1:-build}
bin="$(cd "$build" && pwd)/Tidybook"
if [ -f "$HOME/Library/Safari/Bookmarks.plist" ]; then
    exec "$bin" outline
fi
scratch=${TIDYBOOK_SCRATCH_HOME:-$(pwd)/$build/scratch-home}
mkdir -p "$scratch/Library/Safari"
[ -f "$scratch/Library/Safari/Bookmarks.plist" ] || cp examples/Bookmarks.plist "$scratch/Library/Safari/Bookmarks.plist"
echo "Using the demo bookmarks in $scratch"
HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_DATA_HOME="$scratch/.local/share" exec "$bin" outline
