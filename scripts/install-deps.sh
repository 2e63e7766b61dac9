#!/usr/bin/env bash
# Installs what Quorvel needs to build, test and run on Debian 12.
#   install-deps.sh             Linux build, tests, demo and the Debian package
#   install-deps.sh --windows   also the Windows cross compiler and Wine (its tests)
#   install-deps.sh --cross     only what builds the Windows programs
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libx11-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool imagemagick
    fonts-liberation fonts-dejavu-core fontconfig locales
    dpkg-dev lintian file
)
case "${1:-}" in
--windows) packages+=(g++-mingw-w64-x86-64 wine wine64) ;;
--cross) packages=(build-essential cmake libx11-dev g++-mingw-w64-x86-64) ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi

# A locale with a decimal comma, so the tests can check the user's separator is used.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not make the de_DE.UTF-8 locale"
fi
