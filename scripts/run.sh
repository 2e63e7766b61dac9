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
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

headless=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    headless=1
    # A free display number for our own X server.
    n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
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
    # Nobody can press OK on the About box there; close it after a moment.
    (sleep 6; xdotool search --name "About Quorvel" key --window %1 Return >/dev/null 2>&1 || true) &
    while kill -0 "$calc_pid" 2>/dev/null; do
        sleep 5
        import -window root -crop 820x640+0+0 +repage "$shot.tmp.png" 2>/dev/null && mv "$shot.tmp.png" "$shot"
    done
else
    echo "Quorvel attaches to the demo table within a few seconds and moves it to the"
    echo "top-left corner with the calculator below. Close the calculator to stop."
    wait "$calc_pid" || true
fi
