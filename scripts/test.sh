#!/usr/bin/env bash
# Installs what is needed, builds Quorvel and runs every test.
#   scripts/test.sh          optimised build with debug info (build/dev)
#   scripts/test.sh --asan   address and undefined-behaviour sanitizers (build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."

preset=dev
if [ "${1:-}" = "--asan" ]; then preset=asan; fi

bash scripts/install-deps.sh

cmake --preset "$preset" -DQUORVEL_BUILD_GUI=ON -DQUORVEL_BUILD_TESTS=ON
cmake --build --preset "$preset" -j"$(nproc)"

# Tests that open real windows get their own X server.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --preset "$preset" -j"$(nproc)" --timeout 600
