#!/usr/bin/env bash
# Times the Windows build's cards pass under Wine on a virtual X server: the
# demo table's window read from another process, as quorvel.exe reads it.
#   scripts/bench-windows.sh [REPETITIONS]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target bench_win32_capture quorvel-demo-table

# Wine's own processes end with the X server they were started for.
prefix="$PWD/build/windows/wineprefix"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    cmake/wine-run.sh "$1" build/windows/bench/bench_win32_capture.exe \
        build/windows/tools/demo-table/quorvel-demo-table.exe "$2"
    status=$?
    WINEPREFIX="$1" wineserver -k
    exit $status' bench "$prefix" "${1:-500}"
