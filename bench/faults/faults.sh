#!/usr/bin/env bash
# Fault campaign: Quorvel attacked as a hostile desktop would. Demo tables
# killed at random moments while Quorvel follows them, their windows
# unmapped, resized, moved and given odd frame extents; damaged card
# pictures; random command-line input. Every view Quorvel shows is judged
# against what the tables dealt; crashes, sanitizer reports and X errors are
# counted. It starts its own X servers and prints one line per count and a
# verdict; the exit status is 0 only when nothing failed.
#
#   bench/faults/faults.sh --short                  about a minute (CI)
#   bench/faults/faults.sh                          the long campaign (hours)
#   bench/faults/faults.sh --cycles 200 --out DIR   counts of one's own
#
# --build DIR picks the build (default build/asan: cmake --preset asan &&
# cmake --build --preset asan; build/dev works too). --windows DIR attacks
# the Windows build in DIR (cmake --preset windows) under Wine instead, with
# --build's quorvel-faults driving it. Everything else goes to quorvel-faults:
# --help lists the counts, --out, --seed and --step-ms.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

build="$repo/build/asan"
windows=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --build)
        [ $# -ge 2 ] || { echo "faults.sh: --build needs a folder" >&2; exit 2; }
        build="$2"
        shift 2
        ;;
    --build=*)
        build="${1#--build=}"
        shift
        ;;
    --windows)
        [ $# -ge 2 ] || { echo "faults.sh: --windows needs a folder" >&2; exit 2; }
        windows="$2"
        args+=(--windows "$2")
        shift 2
        ;;
    *)
        args+=("$1")
        shift
        ;;
    esac
done

driver="$build/bench/faults/quorvel-faults"
if [ ! -x "$driver" ]; then
    echo "faults.sh: $driver is missing; build first:" >&2
    echo "  cmake --preset asan && cmake --build --preset asan" >&2
    exit 2
fi
tools=(Xvfb xdotool xwininfo env setpriv)
[ -z "$windows" ] || tools+=(wine wineserver wineboot flock)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || {
        echo "faults.sh: $tool is missing (bash scripts/install-deps.sh${windows:+ --windows} installs it)" >&2
        exit 2
    }
done

exec "$driver" --build "$build" ${args[@]+"${args[@]}"}
