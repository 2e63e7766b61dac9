#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix:
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
#   wine-run.sh PREFIX --server    start the prefix's wineserver and keep it
#                                  running until `wineserver -k`
# The prefix is made on first use (about 15 s), once, even when several
# tests start at the same moment.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$prefix/.quorvel-ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    exec 9>"$prefix.lock"
    flock 9
    if [ ! -f "$prefix/.quorvel-ready" ]; then
        wineboot -i >/dev/null 2>&1 || true
        # Wine places its windows itself, as Windows does: with no window
        # manager to answer, each hidden or closed window would wait 2 s.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
        wineserver -w
        [ -f "$prefix/system.reg" ] || { echo "wine-run: could not make the prefix $prefix" >&2; exit 125; }
        touch "$prefix/.quorvel-ready"
    fi
    exec 9>&-
fi
if [ "${1:-}" = "--server" ]; then
    # A wineserver ends 3 s after its last program and then stops the
    # prefix's own processes (its desktop among them) for up to 4 s, taking no
    # new programs; one that connects in the instant it begins to stop is let
    # in and ends silently with the server. A server kept for a whole run of
    # programs has no such moment. One still ending is waited for first; the
    # new one runs in the background, its messages in a log beside the prefix.
    wineserver -w
    exec wineserver -p 2>>"$prefix-server.log"
fi
exec wine "$@"
