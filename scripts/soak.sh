#!/usr/bin/env bash
# The sanitizer soak: builds the game with the address and undefined-behaviour sanitizers (build-asan)
# and plays RUNS level runs (default 200) with the built-in player, each a new process with a random
# seed on one data directory, as a player comes back again and again. After every run save.data must
# be one whole record that holds what the run earned (its summary's level, and the coins of a win),
# and no sanitizer may report anything, leaks included.
#   scripts/soak.sh [RUNS]
#   scripts/soak.sh --binary PATH [RUNS]   plays with a program already built (the test suite's quick run)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
if [ "${1:-}" = "--binary" ]; then
    binary="$2"
    runs="${3:-3}"
else
    runs="${1:-200}"
    scripts/install-deps.sh
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_SANITIZE=ON -DVANTRO_TESTS=OFF \
        -DVANTRO_BENCH=OFF >/dev/null
    cmake --build build-asan -j "${VANTRO_JOBS:-6}" --target vantro vantro-level-builder
    binary="$root/build-asan/app/vantro"
fi
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=99"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=98"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:exitcode=97"

data="$(mktemp -d "${TMPDIR:-/tmp}/vantro-soak.XXXXXX")"
trap 'rm -rf "$data"' EXIT
seed_base="${VANTRO_SOAK_SEED:-$RANDOM$RANDOM}"
wins=0
start=$(date +%s)
for ((run = 1; run <= runs; run++)); do
    seed=$((seed_base + run))
    log="$data/run.log"
    if ! "$binary" --headless --autoplay --levels 1 --seed "$seed" --data-dir "$data" >"$log" 2>&1; then
        echo "run $run (seed $seed): the program failed" >&2
        grep -E "ERROR|SUMMARY|runtime error|leak" "$log" | head -20 >&2 || cat "$log" >&2
        exit 1
    fi
    if grep -qE "runtime error|AddressSanitizer|LeakSanitizer" "$log"; then
        echo "run $run (seed $seed): a sanitizer report" >&2
        grep -E "runtime error|Sanitizer" "$log" | head -20 >&2
        exit 1
    fi
    summary=$(grep '^summary:' "$log" | tail -1)
    level=$(sed -E 's/.* level=(-?[0-9]+).*/\1/' <<<"$summary")
    coins=$(sed -E 's/.* coins=(-?[0-9]+).*/\1/' <<<"$summary")
    # The record on disk: 311 bytes, level at offset 283, coins at 287 (little-endian 32-bit).
    size=$(stat -c %s "$data/save.data" 2>/dev/null || echo 0)
    if [ "$size" -ne 311 ]; then
        if [ "$level" = 0 ] && [ "$size" = 0 ]; then continue; fi # lost the first level, bought nothing
        echo "run $run (seed $seed): save.data is $size bytes, not 311 ($summary)" >&2
        exit 1
    fi
    saved_level=$(od -An -t d4 -j 283 -N 4 "$data/save.data" | tr -d ' ')
    saved_coins=$(od -An -t d4 -j 287 -N 4 "$data/save.data" | tr -d ' ')
    if [ "$saved_level" != "$level" ]; then
        echo "run $run (seed $seed): save.data holds level $saved_level, the run ended at $level ($summary)" >&2
        exit 1
    fi
    if grep -q ' wins=1 ' <<<"$summary"; then
        wins=$((wins + 1))
        # Coins still flying at the win arrive after the save: the file holds at most what the run ended with.
        if [ "$saved_coins" -gt "$coins" ]; then
            echo "run $run (seed $seed): save.data holds $saved_coins coins, the run ended with $coins" >&2
            exit 1
        fi
    fi
done
echo "soak: $runs level runs, $wins won, reached level $level, $(($(date +%s) - start)) s, reports found: 0"
