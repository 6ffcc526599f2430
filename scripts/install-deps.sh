#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when they are missing.
# As root it uses apt-get; otherwise it names the missing packages and how to install them.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libglm-dev libbullet-dev librecast-dev libsdl2-dev libsdl2-mixer-dev libgl1-mesa-dev libgles-dev libegl-dev
    nlohmann-json3-dev libstb-dev fonts-dejavu-core
    xvfb xauth xdotool
    clang libclang-rt-dev mono-runtime mono-mcs
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
        exit 0
    fi
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root:  apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
