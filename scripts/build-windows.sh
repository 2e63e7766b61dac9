#!/usr/bin/env bash
# Builds Quorvel for Windows on Debian (MinGW-w64, Release, static .exe files)
# and packs what a Windows user unzips and double-clicks:
#   dist/quorvel-<version>-windows-x64.zip
# quorvel.exe, quorvel-calc.exe, quorvel-demo-table.exe with its deck, the help
# page and README.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --cross

# The deck is drawn at build time by the native quorvel-deck.
cmake -S . -B build/host-tools -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_GUI=OFF \
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build/host-tools --target quorvel-deck -j"$(nproc)"

cmake --preset windows -B build/windows-release -DQUORVEL_BUILD_TESTS=OFF \
    -DQUORVEL_NATIVE_BUILD_DIR="$PWD/build/host-tools" >/dev/null
cmake --build build/windows-release -j"$(nproc)"

rm -rf build/windows-release/package
mkdir -p dist
(cd build/windows-release && cpack -G ZIP -B package >/dev/null)
zip=$(ls build/windows-release/package/quorvel-*-windows-x64.zip)
mv "$zip" dist/
echo "dist/$(basename "$zip")"
