#!/usr/bin/env bash
# Installs what is needed, builds Quorvel and starts it beside the bundled demo
# table, which deals hands on its own. Without a display both run on a virtual
# X server and a screenshot is written every few seconds.
#   scripts/run.sh [demo-table options, e.g. --client empire or --play-money]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release -DQUORVEL_BUILD_GUI=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release -j"$(nproc)"

bin=build/release
demo="$bin/tools/demo-table/quorvel-demo-table"
calc="$bin/src/ui/qt/quorvel"

echo
echo "\$ quorvel-calc Ah Kd 7c 8s 9h"
"$bin/tools/quorvel-calc/quorvel-calc" Ah Kd 7c 8s 9h
echo

pids=()
# The programs first, the X server last: a program whose server goes first
# reports a broken connection.
cleanup() {
    trap - EXIT INT TERM
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || continue
        for _ in $(seq 30); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    done
}
trap cleanup EXIT
trap 'exit 0' INT TERM

headless=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    headless=1
    # A free display number for our own X server.
    n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    # In a session of its own: Ctrl-C in the terminal reaches the whole
    # foreground group, and Xvfb, unlike the programs, ends on it, taking
    # their connections with it before they are stopped.
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

"$demo" "$@" >/dev/null &
pids+=($!)
sleep 1
"$calc" &
calc_pid=$!
pids+=($calc_pid)

if [ "$headless" = 1 ]; then
    shot="$PWD/quorvel-demo.png"
    echo "No display here: Quorvel and the demo table run on a virtual X server."
    echo "A screenshot is written to $shot every 5 seconds. Press Ctrl-C to stop."
    # Nobody can press OK on the About box there: after a moment the script
    # clicks it, at the button's place in the box wherever the box is, until
    # the box has gone (a click before the box is up would be lost).
    (
        sleep 6
        seen=0
        for _ in $(seq 60); do
            box=$(xdotool search --onlyvisible --name '^About Quorvel$' 2>/dev/null | head -1)
            if [ -n "$box" ]; then
                seen=1
                xdotool mousemove --window "$box" 160 340 click 1 >/dev/null 2>&1 || true
            elif [ "$seen" = 1 ]; then
                break
            fi
            sleep 1
        done
    ) &
    pids+=($!)
    while kill -0 "$calc_pid" 2>/dev/null; do
        sleep 5
        import -window root -crop 820x640+0+0 +repage "$shot.tmp.png" 2>/dev/null && mv "$shot.tmp.png" "$shot"
    done
else
    echo "Quorvel attaches to the demo table within a few seconds and moves it to the"
    echo "top-left corner with the calculator below. Close the calculator to stop."
    wait "$calc_pid" || true
fi
