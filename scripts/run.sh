#!/usr/bin/env bash
# Installs what is needed, builds Quorvel and shows it at work.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"

bin=build/release/tools
echo
echo "\$ quorvel-calc Ah Kd 7c 8s 9h"
"$bin/quorvel-calc" Ah Kd 7c 8s 9h
