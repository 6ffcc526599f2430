#!/usr/bin/env bash
# The difficulty curve as the built-in player meets it: several seeds side by side, each from a fresh
# save, and per level the result, game time, kills and base health left, with the averages over seeds.
#   scripts/balance.sh [options]
#     --levels N      level runs per seed (default 10; 24 plays three rounds of the loop after level 10)
#     --seeds "S..."  the seeds (default "1 2 3 4 5"), one process each, in parallel
#     --step          level by level: a new process for every level run, from the save the last one
#                     left (the player starts each run knowing nothing of the last)
#     --from FILE     start every seed from this save.data instead of a fresh save
#     --keep DIR      keep each seed's log and last save (DIR/seedS/run.log, save.data), and in --step
#                     also the save before every level run (DIR/seedS/before-N.data, N the run's number)
#     --report DIR    write DIR/report-seedS.json (the balance report, tools/level-chart)
#     --binary PATH   the program (default build/app/vantro, built beforehand)
# Every level run prints its `progress:` line; a seed that stops short (a stalled level) shows "-".
set -euo pipefail
cd "$(dirname "$0")/.."
levels=10
seeds="1 2 3 4 5"
step=0
from=""
keep=""
report=""
binary="build/app/vantro"
while [ $# -gt 0 ]; do
    case "$1" in
    --levels) levels="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --step) step=1; shift ;;
    --from) from="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --report) report="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    *) echo "balance.sh: unknown option $1 (see the head of this script)" >&2; exit 2 ;;
    esac
done
if [ ! -x "$binary" ]; then
    echo "balance.sh: no program at $binary (build it first, or pass --binary)" >&2
    exit 2
fi
if [ -n "$from" ] && [ ! -f "$from" ]; then
    echo "balance.sh: no save file $from" >&2
    exit 2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/vantro-balance.XXXXXX")"
trap 'rm -rf "$work"' EXIT
[ -n "$report" ] && mkdir -p "$report"

# One seed: its progress lines into $work/seedS.txt.
play() {
    local seed="$1" data="$work/data$1" log="$work/seed$1.log" out="$work/seed$1.txt"
    mkdir -p "$data"
    [ -n "$from" ] && cp "$from" "$data/save.data"
    local rep=()
    [ -n "$report" ] && rep=(--report "$report/report-seed$seed.json") && rm -f "$report/report-seed$seed.json"
    if [ "$step" = 0 ]; then
        "$binary" --headless --autoplay --levels "$levels" --seconds $((levels * 600)) --seed "$seed" \
            --data-dir "$data" "${rep[@]}" >"$log" 2>&1 || echo "seed $seed: the program failed" >&2
    else
        : >"$log"
        for ((run = 1; run <= levels; run++)); do
            if [ -n "$keep" ]; then
                mkdir -p "$keep/seed$seed"
                [ -f "$data/save.data" ] && cp "$data/save.data" "$keep/seed$seed/before-$run.data"
            fi
            "$binary" --headless --autoplay --levels 1 --seconds 600 --seed "$seed" --data-dir "$data" \
                "${rep[@]}" >>"$log" 2>&1 || echo "seed $seed run $run: the program failed" >&2
        done
    fi
    grep '^progress:' "$log" >"$out" || true
    if [ -n "$keep" ]; then
        mkdir -p "$keep/seed$seed"
        cp "$log" "$keep/seed$seed/run.log"
        [ -f "$data/save.data" ] && cp "$data/save.data" "$keep/seed$seed/save.data"
    fi
}

for s in $seeds; do play "$s" & done
wait

# One row per level run: per seed result, base health left in %, time and kills; then the averages.
awk -v seeds="$seeds" -v dir="$work" '
BEGIN {
    ns = split(seeds, seed, " ")
    for (i = 1; i <= ns; ++i) {
        f = dir "/seed" seed[i] ".txt"
        n = 0
        while ((getline line < f) > 0) {
            ++n
            split(line, kv, " ")
            for (k in kv) {
                split(kv[k], p, "=")
                v[p[1]] = p[2]
            }
            split(v["base"], b, "/")
            lvl[i, n] = v["level"] "/" v["template"]
            res[i, n] = v["result"]
            pct[i, n] = b[2] > 0 ? 100 * b[1] / b[2] : 0
            tim[i, n] = v["time"]
            kil[i, n] = v["kills"]
        }
        close(f)
        if (n > rows) rows = n
    }
    printf "%-6s", "run"
    for (i = 1; i <= ns; ++i) printf "  %-24s", "seed " seed[i]
    printf "  %s\n", "wins  base% avg (min-max)  time avg  kills avg"
    for (r = 1; r <= rows; ++r) {
        printf "%-6s", r
        wins = 0; played = 0; sp = 0; st = 0; sk = 0; lo = 1000; hi = -1000
        for (i = 1; i <= ns; ++i) {
            if (!((i, r) in res)) { printf "  %-24s", "-"; continue }
            ++played
            if (res[i, r] == "win") ++wins
            sp += pct[i, r]; st += tim[i, r]; sk += kil[i, r]
            if (pct[i, r] < lo) lo = pct[i, r]
            if (pct[i, r] > hi) hi = pct[i, r]
            printf "  %-24s", sprintf("L%s %s %3d%% %4.0fs %3dk", lvl[i, r], res[i, r] == "win" ? "W" : "L",
                                      pct[i, r], tim[i, r], kil[i, r])
        }
        if (played)
            printf "  %d/%d  %5.1f (%.0f-%.0f)  %8.1f  %9.1f\n", wins, played, sp / played, lo, hi, st / played,
                sk / played
        else
            printf "\n"
    }
}'
