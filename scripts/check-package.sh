#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: its name and control
# fields, its files with their modes and owners, stripped binaries, lintian
# without errors, and the unpacked programs at work: quorvel-calc, and
# quorvel-calc --follow reading the cards of the demo table started through
# its link in /usr/bin, a PartyPoker and an EmpirePoker table.
#   scripts/check-package.sh [PACKAGE.deb]    (default: the one in dist/)
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=${1:-dist/quorvel_${version}_amd64.deb}
[ -f "$deb" ] || { echo "no package at $deb (bash scripts/package.sh builds it)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- Name and control fields ---------------------------------------------------
[ "$(basename "$deb")" = "quorvel_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project's is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
# Computed from the binaries: the C and C++ runtimes, Qt and Xlib.
for dep in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libx11-6; do
    field Depends | tr ',' '\n' | grep -q "^ *$dep\b" || fail "Depends lacks $dep: $(field Depends)"
done

# --- Files, modes, owners -------------------------------------------------------
# dpkg-deb -c: mode owner size date time path [-> target]; no path has a space.
dpkg-deb -c "$deb" | awk '{ sub(/^\.\//, "", $6); print $1, $2, $6 ($8 == "" ? "" : " " $8) }' >"$work/list"
expect() { # mode path [link target]
    local line
    line=$(awk -v p="$2" '$3 == p' "$work/list")
    [ -n "$line" ] || { fail "missing $2"; return; }
    [ "$line" = "$1 root/root $2${3:+ $3}" ] || fail "expected '$1 root/root $2${3:+ $3}', got '$line'"
}
for prog in quorvel quorvel-calc quorvel-deck; do expect -rwxr-xr-x "usr/bin/$prog"; done
expect lrwxrwxrwx usr/bin/quorvel-demo-table ../lib/quorvel/quorvel-demo-table
expect -rwxr-xr-x usr/lib/quorvel/quorvel-demo-table
for file in usr/share/quorvel/QVL-EMPIRE.html usr/share/applications/quorvel.desktop \
    usr/share/icons/hicolor/scalable/apps/quorvel.svg \
    usr/share/icons/hicolor/256x256/apps/quorvel.png \
    usr/share/doc/quorvel/copyright usr/share/doc/quorvel/changelog.gz; do
    expect -rw-r--r-- "$file"
done
# /usr/bin holds the four programs and nothing else.
bin=$(awk '$3 ~ /^usr\/bin\/./ { print $3 }' "$work/list" | sort | tr '\n' ' ')
[ "$bin" = "usr/bin/quorvel usr/bin/quorvel-calc usr/bin/quorvel-deck usr/bin/quorvel-demo-table " ] ||
    fail "usr/bin holds: $bin"
# Each client's deck (78 cards and a back) lies beside the demo table,
# readable by all, writable by root alone.
for client in PartyPoker EmpirePoker; do
    cards=$(awk -v d="usr/lib/quorvel/$client/Images/" \
        'index($3, d) == 1 && $3 ~ /\.bmp$/ && $1 == "-rw-r--r--" { n++ } END { print n + 0 }' "$work/list")
    [ "$cards" -ge 78 ] || fail "$client deck: $cards card files"
done
awk '$2 != "root/root" { print "FAIL: owner " $2 " of " $3; bad = 1 } END { exit bad }' "$work/list" ||
    failures=$((failures + 1))
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print "FAIL: folder mode " $1 " of " $3; bad = 1 } END { exit bad }' \
    "$work/list" || failures=$((failures + 1))

root="$work/root"
dpkg-deb -x "$deb" "$root"
for exe in usr/bin/quorvel usr/bin/quorvel-calc usr/bin/quorvel-deck usr/lib/quorvel/quorvel-demo-table; do
    file -b "$root/$exe" | grep -q "ELF.*, stripped" || fail "$exe is not a stripped program: $(file -b "$root/$exe")"
done
# An installed quorvel looks for its help page where the package puts it (a
# Qt string literal, so in UTF-16).
strings -el "$root/usr/bin/quorvel" | grep -qx "/usr/share/quorvel" ||
    fail "quorvel does not look for its help page in /usr/share/quorvel"
zcat "$root/usr/share/doc/quorvel/changelog.gz" | head -1 | grep -q "^quorvel ($version) " ||
    fail "the changelog does not start with version $version"

# --- lintian --------------------------------------------------------------------
lintian "$deb" 2>/dev/null >"$work/lintian" || true
cat "$work/lintian"
if grep -q '^E:' "$work/lintian"; then fail "lintian reports errors"; fi

# --- The unpacked programs ---------------------------------------------------------
status=0
out=$("$root/usr/bin/quorvel-calc" Ah Kd) || status=$?
[ "$status" = 0 ] || fail "quorvel-calc Ah Kd exited with $status"
grep -q "^Info: *Hand 11 of 169$" <<<"$out" || fail "quorvel-calc Ah Kd printed: $out"

# On an X server of our own: quorvel-calc --follow follows a demo table started
# through /usr/bin/quorvel-demo-table, so it must find the deck beside the
# table's real program. The EmpirePoker table runs from a copy it makes below
# XDG_RUNTIME_DIR, since the installed folder is not its user's to write.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

follow_demo() { # client seed
    local log="$work/$1" follow status=0
    "$root/usr/bin/quorvel-calc" --follow >"$log.follow" 2>"$log.follow-err" &
    follow=$!
    pids+=($follow)
    # Two hands: Quorvel may attach in the middle of the first and then waits
    # for the next one.
    timeout 180 "$root/usr/bin/quorvel-demo-table" --client "$1" --seed "$2" --step-ms 2000 \
        --hands 2 >"$log.demo" 2>"$log.demo-err" || status=$?
    kill -TERM "$follow"
    wait "$follow" || fail "$1: quorvel-calc --follow exited with $?: $(cat "$log.follow-err")"
    [ "$status" = 0 ] || { fail "$1: the demo table exited with $status: $(cat "$log.demo-err")"; return; }

    # Every river Quorvel showed is one the table dealt, and it showed one.
    sed -n 's/^stage: river .* cards: //p' "$log.demo" >"$log.dealt"
    sed -n 's/.*"caption": "\([^"]*\)".*"stage": 5,.*/\1/p' "$log.follow" |
        awk '{ $1 = $1; print }' >"$log.shown"
    if [ ! -s "$log.shown" ]; then
        fail "$1: quorvel-calc --follow showed no river; it printed:"
        cat "$log.follow" "$log.follow-err"
    fi
    while read -r river; do
        grep -qxF "$river" "$log.dealt" || fail "$1: showed the river $river, the table dealt: $(cat "$log.dealt")"
    done <"$log.shown"
    echo "$1 table through /usr/bin/quorvel-demo-table: followed to the river ($(head -1 "$log.shown"))"
}
follow_demo party 4711
follow_demo empire 2024
[ -x "$XDG_RUNTIME_DIR/quorvel-demo-$(id -u)/EmpirePoker/quorvel-demo-table" ] ||
    fail "the EmpirePoker table made no copy below XDG_RUNTIME_DIR"

if [ "$failures" -gt 0 ]; then
    echo "$(basename "$deb"): $failures check(s) failed"
    exit 1
fi
echo "$(basename "$deb"): all checks passed"
