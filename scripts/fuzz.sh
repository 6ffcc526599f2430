#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer under the address and undefined-behaviour
# sanitizers: the save file, scene and template documents, the settings resource, input scripts.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 60)
# Each target starts from its seed corpus (tests/fuzz/corpus/<target>/ and the shipped files) and runs
# for the given time on one core. A crash, sanitizer report, leak or hang (over 10 s for one input)
# stops that target; its input is left as build-fuzz/crash-* and the script fails. Add a crasher to
# tests/fuzz/corpus/<target>/ once fixed: the test suite replays every file there.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVANTRO_FUZZ=ON -DVANTRO_TESTS=OFF -DVANTRO_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${VANTRO_JOBS:-6}" --target fuzz_SaveFile fuzz_Content fuzz_Settings fuzz_InputScript

# Seed corpora: the kept cases and the shipped files, copied so that libFuzzer may add to them.
work=build-fuzz/corpus
rm -rf "$work"
for target in save content settings input; do
    mkdir -p "$work/$target"
    cp tests/fuzz/corpus/$target/* "$work/$target/" 2>/dev/null || true
done
find content -name '*.json' -exec cp --backup=numbered {} "$work/content/" \;
cp content/resources/SettingsData.json "$work/settings/"

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=0
for pair in SaveFile:save Content:content Settings:settings InputScript:input; do
    target="${pair%%:*}"
    corpus="$work/${pair##*:}"
    echo "== fuzz_$target for $seconds s"
    log="build-fuzz/fuzz_$target.log"
    if (cd build-fuzz && "./tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len=65536 -print_final_stats=1 "../$corpus") >"$log" 2>&1; then
        grep -E "^stat::number_of_executed_units|^Done" "$log" || true
        echo "   reports: 0"
    else
        failed=1
        echo "   FAILED: see $log"
        grep -E "ERROR|SUMMARY|runtime error" "$log" | head -5 || true
    fi
done
exit "$failed"
