#!/usr/bin/env bash
# Installs what is needed, builds Quorvel and runs every test: the Linux build
# first, then the Windows build (cross-built with MinGW-w64) under Wine.
#   scripts/test.sh          optimised build with debug info (build/dev), then Windows
#   scripts/test.sh --asan   address and undefined-behaviour sanitizers (build/asan), Linux only
#   scripts/test.sh --linux  the Linux build only
set -euo pipefail
cd "$(dirname "$0")/.."

preset=dev
windows=1
case "${1:-}" in
--asan) preset=asan windows=0 ;;
--linux) windows=0 ;;
"") ;;
*) echo "usage: scripts/test.sh [--asan | --linux]" >&2; exit 2 ;;
esac

if [ "$windows" = 1 ]; then
    bash scripts/install-deps.sh --windows
else
    bash scripts/install-deps.sh
fi

cmake --preset "$preset" -DQUORVEL_BUILD_GUI=ON -DQUORVEL_BUILD_TESTS=ON
cmake --build --preset "$preset" -j"$(nproc)"

# Tests that open real windows get their own X server.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --preset "$preset" -j"$(nproc)" --timeout 600

if [ "$windows" = 1 ]; then
    bash scripts/test-windows.sh --native "build/$preset"
fi
