#!/usr/bin/env bash
# Soak run: Quorvel follows the demo table, dealing fast, for a given time on
# a private X server. Reports Quorvel's memory over the run, the stages the
# table showed that Quorvel never showed, and the time of one cards pass.
# Not part of CI: it runs for an hour by default.
#
#   bench/soak/soak.sh [minutes]        (default 60)
#   bench/soak/soak.sh --report DIR     the report again, from a run's logs
#
# Environment:
#   QUORVEL_BUILD   build folder holding the programs (default build/dev, else
#                   the first of build/release, build/e2e that has them)
#   SOAK_STEP_MS    how long each stage stays on the table (default 1500; a
#                   pass a second must find every stage at least once)
#   SOAK_SEED       seed of the deals (default: random, printed)
#   SOAK_SAMPLE_S   seconds between memory samples (default 5)
#   SOAK_OUT        folder for the logs and the report (default: new under /tmp)
#
# Needs Xvfb, xdotool and x11-utils; times lines with quorvel-soak-stamp from
# the build (bench/soak) when it is there.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

report() {
    # Times within a pass, from its stamped trace lines: "We play at position" once
    # the seat with face-up cards is found, "recognize pockets, recognized" once the
    # two pocket strips are captured and matched, and "update hand name" once the
    # five board strips are captured (each followed by a 5 ms pause), matched and
    # read again to tell a table that changed meanwhile, which only a pass that
    # changes the stage writes.
    rm -f "$out"/pass-*-ms.txt
    awk -v out="$out" '
        $2 == "log:" && $3 == "We" && $4 == "play" { a = $1; b = ""; next }
        $2 == "log:" && $3 == "recognize" && $4 == "pockets," && a != "" {
            b = $1; printf "%.3f\n", (b - a) * 1000 > (out "/pass-pockets-ms.txt"); next
        }
        $2 == "log:" && $3 == "update" && $6 == "poz:" && $7 >= 2 && b != "" {
            printf "%.3f\n", ($1 - a) * 1000 > (out "/pass-full-ms.txt")
            printf "%.3f\n", ($1 - b) * 1000 > (out "/pass-board-ms.txt")
            a = ""; b = ""
        }
    ' "$out/quorvel.log"
    # "count median 90% max mean min" of a file of numbers.
    stats() {
        [ -s "$1" ] || { echo "0 0 0 0 0"; return; }
        sort -n "$1" | awk '{ v[NR] = $1; s += $1 }
            END { printf "%d %.1f %.1f %.1f %.1f %.1f\n", NR, v[int((NR - 1) * 0.5 + 0.5) + 1],
                  v[int((NR - 1) * 0.9 + 0.5) + 1], v[NR], s / NR, v[1] }'
    }
    full_stats=$(stats "$out/pass-full-ms.txt")
    pockets_stats=$(stats "$out/pass-pockets-ms.txt")
    board_stats=$(stats "$out/pass-board-ms.txt")

    awk -v step_ms="$step_ms" -v start_s="$start_s" -v end_s="$end_s" -v clk="$clk_tck" \
        -v ended_early="$ended_early" -v memfile="$out/memory.log" -v full="$full_stats" \
        -v pockets="$pockets_stats" -v board="$board_stats" \
        -v seed="$seed" '
    function caption_of(first,    c, i) {
        c = "   "
        for (i = first; i <= NF; i++) c = c $i " "
        return c
    }
    function show(name, stats, pauses,    f) {
        split(stats, f, " ")
        if (f[1] == 0) { printf "  %s: no samples\n", name; return }
        printf "  %s (%d passes):\n    median %.1f ms, min %.1f ms, 90%% %.1f ms, max %.1f ms, mean %.1f ms\n", name, f[1], f[2], f[6], f[3], f[4], f[5]
        if (pauses) printf "    without the 25 ms of pauses: median %.1f ms, min %.1f ms, 90%% %.1f ms\n", f[2] - 25, f[6] - 25, f[3] - 25
    }
    FNR == 1 { file++ }
    # demo.log: "<time> stage: <name> hand: <n> ... cards: <cards>"
    file == 1 && $2 == "stage:" {
        n++
        t[n] = $1; stage[n] = $3; hand[n] = $5; cap[n] = ""
        for (i = 6; i <= NF; i++) if ($i == "cards:") { cap[n] = caption_of(i + 1); break }
        if ($3 == "pockets") { hands++; pockets_at[$5] = $1; if (hands == 3) third_hand = $1 }
        next
    }
    # quorvel.log
    file == 2 && $2 == "view:" {
        if (match($0, /"caption": "[^"]*"/)) {
            nv++
            vt[nv] = $1
            vcap[nv] = substr($0, RSTART + 12, RLENGTH - 13)
        }
        next
    }
    file == 2 && $2 == "memo:" && $3 == "Connected" && !attach { attach = $1 }
    file == 2 && $2 == "memo:" && $3 == "Disconnected." { disconnects++ }
    file == 2 && $2 == "log:" && $3 == "pass" && $4 == "failed:" { failures++ }
    file == 2 && $2 == "log:" && $3 == "river," { river_first++ }
    file == 2 && $2 == "log:" && $3 == "We" && $4 == "play" { passes++; last_seat = $1 }
    file == 2 && $2 == "log:" && $3 == "update" && $6 == "poz:" && $7 == 0 {
        # A pass at stage 0 that found no seat; one that did was counted above.
        if (last_seat == "" || $1 - last_seat > 0.5) passes++
    }
    END {
        startup = "Quorvel for PartyPoker and EmpirePoker"
        # Which stages Quorvel showed: a view with the stage'"'"'s caption (its cards)
        # while the table showed it; a pass that straddles the next repaint may
        # write its view just after.
        p = 1
        for (j = 1; j <= nv; j++) {
            while (p < n && t[p + 1] <= vt[j] + 0.1) p++
            for (k = p; k >= p - 1 && k >= 1; k--) {
                if (cap[k] != "" && vcap[j] == cap[k] && vt[j] >= t[k] - 0.1 &&
                    (k == n || vt[j] <= t[k + 1] + 0.2)) shown[k] = 1
            }
            if (vcap[j] == startup) continue
            # Cards of neither the hand on the table nor the one before: misread.
            ok = 0
            for (k = p; k >= 1 && k >= p - 6; k--)
                if (hand[k] >= hand[p] - 1 && vcap[j] == cap[k]) ok = 1
            if (!ok) { foreign++; if (foreign <= 5) foreign_list = foreign_list "\n    " vt[j] " \"" vcap[j] "\"" }
            # The pause on the table, the old pockets on screen: a torn pass.
            if (stage[p] == "none" && split(vcap[j], parts, " ") == 2) torn++
        }
        # Judged: stages of hands dealt after the attach, whose time on the table
        # ended before the run did.
        for (k = 1; k < n; k++) {
            if (stage[k] == "none" || !attach || pockets_at[hand[k]] == "" || pockets_at[hand[k]] < attach) continue
            judged++
            if (shown[k]) showed++
            else {
                missed++
                if (missed <= 20) missed_list = missed_list sprintf("\n    %s %s of hand %d (%s): on for %.0f ms", t[k], stage[k], hand[k], cap[k], (t[k + 1] - t[k]) * 1000)
            }
        }

        # Memory: from the first sample after the third hand began.
        while ((getline line < memfile) > 0) {
            split(line, f, " ")
            ms++; mt[ms] = f[1]; mr[ms] = f[2]; mc[ms] = f[3]
        }
        first = 0
        for (i = 1; i <= ms; i++) if (third_hand != "" && mt[i] >= third_hand) { first = i; break }
        if (!first) first = 1
        max = 0
        for (i = first; i <= ms; i++) if (mr[i] > max) { max = mr[i]; max_at = mt[i] }
        # Least-squares slope of RSS over time, KiB per hour.
        sx = sy = sxx = sxy = 0; m = 0
        for (i = first; i <= ms; i++) { x = (mt[i] - mt[first]) / 3600; y = mr[i]; sx += x; sy += y; sxx += x * x; sxy += x * y; m++ }
        slope = (m > 1 && m * sxx - sx * sx > 0) ? (m * sxy - sx * sy) / (m * sxx - sx * sx) : 0


        # CPU per pass over the same span as the memory figures.
        cpu_s = (ms > first) ? (mc[ms] - mc[first]) / clk : 0
        span_passes = (ms > first) ? (mt[ms] - mt[first]) : 0

        printf "Quorvel soak run: %.1f min, a stage every %d ms, seed %s\n", (end_s - start_s) / 60, step_ms, seed
        if (ended_early != "") printf "  ENDED EARLY: %s\n", ended_early
        printf "  attached %.1f s after the table appeared; passes that failed: %d; disconnects: %d\n", attach - t[1], failures, disconnects
        printf "\nMemory (VmRSS, %d samples)\n", ms
        if (ms) {
            printf "  start (after the first hands, +%.0f s): %d KiB\n", mt[first] - start_s, mr[first]
            printf "  max: %d KiB (+%.0f s)\n", max, max_at - start_s
            printf "  end: %d KiB (+%.0f s)\n", mr[ms], mt[ms] - start_s
            printf "  trend: %+.0f KiB per hour (least squares)\n", slope
        }
        printf "\nStages\n"
        printf "  hands dealt: %d\n", hands
        printf "  stages the table showed (pockets, flop, turn, river; hands dealt after the attach): %d\n", judged
        printf "  of those Quorvel showed: %d; missed: %d%s\n", showed, missed, missed_list
        printf "  views with cards the table had not dealt: %d%s\n", foreign, foreign_list
        printf "  old pockets shown for one pass after the table cleared (torn reads): %d\n", torn
        printf "  passes that saw a hand first at the river: %d\n", river_first
        printf "\nCards pass\n"
        printf "  passes: %d (about one a second)\n", passes
        printf "  wall times, from the stamped trace (the seat probes before the first face-up\n"
        printf "  seat and the refresh after a stage change are not in them):\n"
        show("seat found to board recognised, stage-changing passes", full, 1)
        show("pockets captured and recognised, every pass with pockets", pockets, 0)
        show("five board strips captured and recognised, stage-changing passes", board, 1)
        printf "  the specified pauses: 25.0 ms a pass with pockets (5 board strips x 5 ms)\n"
        if (span_passes > 0)
            printf "  CPU time of Quorvel per pass (all its CPU over %.0f s / one pass a second): %.2f ms\n", span_passes, cpu_s * 1000 / span_passes
    }
    ' "$out/demo.log" "$out/quorvel.log" | tee "$out/report.txt"
}

if [ "${1:-}" = "--report" ]; then
    out="${2:?usage: $0 --report DIR}"
    # shellcheck source=/dev/null
    . "$out/params"
    report
    exit 0
fi

minutes="${1:-60}"
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
    echo "usage: $0 [minutes]   (a whole number, at least 1)" >&2
    exit 2
fi
step_ms="${SOAK_STEP_MS:-1500}"
seed="${SOAK_SEED:-$(( (RANDOM << 15 | RANDOM) ))}"
sample_s="${SOAK_SAMPLE_S:-5}"

find_build() {
    if [ -n "${QUORVEL_BUILD:-}" ]; then echo "$QUORVEL_BUILD"; return; fi
    for b in "$repo/build/dev" "$repo/build/release" "$repo/build/e2e"; do
        if [ -x "$b/src/ui/qt/quorvel" ] && [ -x "$b/tools/demo-table/quorvel-demo-table" ]; then
            echo "$b"
            return
        fi
    done
    echo "$repo/build/dev"
}
build="$(find_build)"
quorvel="$build/src/ui/qt/quorvel"
demo="$build/tools/demo-table/quorvel-demo-table"
for p in "$quorvel" "$demo"; do
    if [ ! -x "$p" ]; then
        echo "missing $p: build first (cmake --preset dev && cmake --build --preset dev)" >&2
        exit 1
    fi
done
for tool in Xvfb xdotool xwininfo awk sort; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

out="${SOAK_OUT:-$(mktemp -d /tmp/quorvel-soak.XXXXXX)}"
mkdir -p "$out"
run="$out/run" # the demo's runtime folder, private
mkdir -p -m 0700 "$run"

# Each line stamped with the time it arrived (seconds, microseconds): the
# trace itself carries no times. The built stamper reads whole buffers and
# lags less behind the writer than a shell loop, which stays as a fallback.
stamper="$build/bench/soak/quorvel-soak-stamp"
stamp() {
    if [ -x "$stamper" ]; then
        exec "$stamper"
    fi
    local line
    while IFS= read -r line || [ -n "$line" ]; do
        printf '%s %s\n' "$EPOCHREALTIME" "$line"
    done
}

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -f "$out/demo.fifo" "$out/quorvel.fifo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A private X server; it picks a free display and writes its number.
: >"$out/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
for _ in $(seq 100); do
    grep -q '^[0-9]' "$out/display" && break
    sleep 0.1
done
display=":$(head -n1 "$out/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start:"; cat "$out/xvfb.log"; exit 1; } >&2

child_env=(env -u XAUTHORITY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS
    DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$run"
    LC_ALL=C.UTF-8 LANG=C.UTF-8)

mkfifo "$out/demo.fifo" "$out/quorvel.fifo"
stamp <"$out/demo.fifo" >"$out/demo.log" &
stamp_demo=$!
stamp <"$out/quorvel.fifo" >"$out/quorvel.log" &
stamp_quorvel=$!

start_s=$EPOCHREALTIME
"${child_env[@]}" "$demo" --seed "$seed" --step-ms "$step_ms" \
    >"$out/demo.fifo" 2>"$out/demo.err" &
demo_pid=$!
pids+=("$demo_pid")
for _ in $(seq 200); do
    grep -q ' window: ' "$out/demo.log" && break
    sleep 0.1
done
grep -q ' window: ' "$out/demo.log" || { echo "the demo table did not start:"; cat "$out/demo.err"; exit 1; } >&2

duration_s=$((minutes * 60))
"${child_env[@]}" QUORVEL_TRACE=1 QUORVEL_QUIT_AFTER_MS=$(((duration_s + 120) * 1000)) \
    "$quorvel" 2>"$out/quorvel.fifo" >/dev/null &
quorvel_pid=$!
pids+=("$quorvel_pid")

# Close the About dialog with its OK button, as a user does: while it is up it
# covers part of the table (seats 4 and 5) on this screen.
about=""
for _ in $(seq 100); do
    for w in $(DISPLAY="$display" xdotool search --pid "$quorvel_pid" 2>/dev/null || true); do
        if DISPLAY="$display" xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 405$' &&
            DISPLAY="$display" xwininfo -id "$w" | grep -q 'Height: 366$'; then
            about=$w
        fi
    done
    [ -n "$about" ] && break
    sleep 0.1
done
if [ -n "$about" ]; then
    DISPLAY="$display" xdotool mousemove --sync --window "$about" 160 340 click 1
else
    echo "soak: warning: the About dialog was not found; it may hide seats 4 and 5" >&2
fi

echo "soak: $minutes min, stage every $step_ms ms, seed $seed, display $display"
echo "soak: programs from $build"
[ -x "$stamper" ] || echo "soak: $stamper not built: lines are timed by a shell loop, which can lag"
echo "soak: logs in $out"

# Memory (VmRSS) and CPU time (utime + stime, in clock ticks) of Quorvel.
clk_tck=$(getconf CLK_TCK)
: >"$out/memory.log"
ended_early=""
end_at=$(( ${start_s%.*} + duration_s ))
while :; do
    now=$EPOCHREALTIME
    [ "${now%.*}" -lt "$end_at" ] || break
    if ! kill -0 "$quorvel_pid" 2>/dev/null; then ended_early="Quorvel ended"; break; fi
    if ! kill -0 "$demo_pid" 2>/dev/null; then ended_early="the demo table ended"; break; fi
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$quorvel_pid/status" 2>/dev/null || true)
    # Fields 14 and 15 after the command name, which may hold blanks.
    cpu=$(sed 's/^.*) //' "/proc/$quorvel_pid/stat" 2>/dev/null | awk '{print $12 + $13}' || true)
    [ -n "$rss" ] && echo "$now $rss $cpu" >>"$out/memory.log"
    sleep "$sample_s"
done
end_s=$EPOCHREALTIME

kill "$quorvel_pid" 2>/dev/null || true
wait "$quorvel_pid" 2>/dev/null || true
kill "$demo_pid" 2>/dev/null || true
wait "$demo_pid" 2>/dev/null || true
wait "$stamp_demo" "$stamp_quorvel" 2>/dev/null || true
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true

cat >"$out/params" <<EOF_PARAMS
step_ms=$step_ms
seed=$seed
start_s=$start_s
end_s=$end_s
clk_tck=$clk_tck
ended_early="$ended_early"
EOF_PARAMS
report
