#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh                  as many jobs as the machine has cores
#   VANTRO_JOBS=6 scripts/test.sh    fewer, on a machine shared with other work
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VANTRO_JOBS:-$(nproc)}"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
