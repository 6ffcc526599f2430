#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it: in a window when there is a display,
# otherwise headless with the built-in player. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target vantro
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/vantro "$@"
fi
exec build/app/vantro --headless --autoplay --trace "$@"
