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

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"

# On a shared machine another package manager may hold apt's locks for a while: wait for them
# (dpkg's lock through apt's own timeout, the package lists' lock by trying again) instead of
# stopping at once.
lock_wait_seconds=600
apt_get() {
    local log waited=0
    log="$(mktemp)"
    until $sudo_cmd env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" "$@" 2>"$log"; do
        cat "$log" >&2
        if ! grep -q "Could not get lock" "$log" || [ "$waited" -ge "$lock_wait_seconds" ]; then
            rm -f "$log"
            return 1
        fi
        echo "Waiting for another package manager to finish..." >&2
        sleep 10
        waited=$((waited + 10))
    done
    cat "$log" >&2
    rm -f "$log"
}

if [ ${#missing[@]} -gt 0 ]; then
    apt_get update
    apt_get install -y "${missing[@]}"
fi
