#!/usr/bin/env bash
# Installs the Debian packages the editor, its tests and its fuzz targets need. Safe to run again.
set -euo pipefail

packages=(
    cmake g++ make
    qtbase5-dev qtbase5-dev-tools
    juce-modules-source libasound2-dev
    rapidjson-dev
    fonts-beteckna fonts-noto-mono
    xvfb xauth
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
fi
