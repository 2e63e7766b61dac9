#!/usr/bin/env bash
# Builds the Debian package of Quorvel (Release, installed under /usr):
#   dist/quorvel_<version>_amd64.deb
# Install it with: sudo apt install ./dist/quorvel_*.deb
# scripts/check-package.sh checks what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# A build of its own: the prefix is compiled in (quorvel finds its help page
# in /usr/share/quorvel), and the tests and benchmarks are not packaged.
# Debian's hardening flags (fortified functions, read-only relocations bound
# at start-up) on top of the Release build's.
build=build/package
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
    -DQUORVEL_BUILD_GUI=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -rf "$build/deb"
(cd "$build" && cpack -G DEB -B deb >/dev/null)
deb=$(ls "$build"/deb/quorvel_*.deb)
mkdir -p dist
rm -f dist/quorvel_*.deb
mv "$deb" dist/
echo "dist/$(basename "$deb")"
