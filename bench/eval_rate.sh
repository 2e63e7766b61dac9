#!/usr/bin/env bash
# Lines a second that quorvel-calc --eval answers: random seven-card hands,
# written to a file first, read from it with the answers thrown away.
#   bench/eval_rate.sh [--build DIR] [LINES]     (default build/release, 10000000)
set -euo pipefail
build="$(cd "$(dirname "$0")/.." && pwd)/build/release"
if [ "${1:-}" = "--build" ]; then build=$2; shift 2; fi
lines=${1:-10000000}
calc="$build/tools/quorvel-calc/quorvel-calc"
[ -x "$calc" ] || { echo "eval_rate.sh: $calc is missing; build it first" >&2; exit 2; }

input=$(mktemp /tmp/quorvel-eval-rate.XXXXXX)
trap 'rm -f "$input"' EXIT
awk -v n="$lines" 'BEGIN {
    srand(2026); split("A 2 3 4 5 6 7 8 9 T J Q K", r, " "); split("c d h s", s, " ")
    for (c = 0; c < 52; c++) deck[c] = r[c % 13 + 1] s[int(c / 13) + 1]
    for (i = 0; i < n; i++) {
        line = ""
        for (k = 0; k < 7; k++) {
            j = k + int(rand() * (52 - k)); t = deck[k]; deck[k] = deck[j]; deck[j] = t
            line = line (k ? " " : "") deck[k]
        }
        print line
    }
}' > "$input"

start=$(date +%s.%N)
"$calc" --eval < "$input" > /dev/null
end=$(date +%s.%N)
awk -v n="$lines" -v a="$start" -v b="$end" \
    'BEGIN { printf "quorvel-calc --eval: %d lines in %.3f s, %.2f M lines/s\n", n, b - a, n / (b - a) / 1e6 }'
