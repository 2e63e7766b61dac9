#!/usr/bin/env bash
# Cross-builds Quorvel for Windows (build/windows) and runs its tests under
# Wine on a virtual X server.
#   scripts/test-windows.sh [--native BUILD]
# With --native, a native build of this tree draws the deck and its
# command-line tests run against quorvel-calc.exe as well.
set -euo pipefail
cd "$(dirname "$0")/.."

native=""
if [ "${1:-}" = "--native" ]; then native=$(realpath "$2"); fi

bash scripts/install-deps.sh --windows

cmake --preset windows -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_NATIVE_BUILD_DIR="$native"
cmake --build --preset windows -j"$(nproc)"

# Wine makes the test prefix once (about 15 s) before the first test runs.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --preset windows -j"$(nproc)" --timeout 300
