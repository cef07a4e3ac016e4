# Sourced by the whole-process benchmarks: reads "[BUILD_FOLDER] [COUNT...]" (./build; 100000 and
# 1000000 bookmarks), makes a temporary folder for the generated files (removed afterwards, never
# committed) and a private home in it, so that the stored sort time, the preferences and the
# backups of the runs stay out of the user's own.
build=$(cd "${1:-build}" && pwd)
[ $# -gt 0 ] && shift
counts=${*:-100000 1000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/tidybook-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
# Fewer runs of the largest files.
runs_for() { if [ "$1" -ge 1000000 ]; then echo 3; else echo 10; fi; }
