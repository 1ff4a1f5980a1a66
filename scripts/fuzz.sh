#!/usr/bin/env bash
# Builds the SysEx reader fuzz targets and the data files' JSON road against Qt's (fastjson)
# with clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer and runs each
# for a bounded time (seconds, default 60).
# Seeds: fuzz/corpus/<target>/ (kept small, in the repository); new inputs go to a scratch
# corpus under build-fuzz/. A finding stops the script with a non-zero status.
# Needs clang with its runtime libraries (Debian: clang, libclang-rt-dev) and pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
mkdir -p "$out"

device=src/presetimageformatting/DeviceManager
flags=(-std=c++17 -g -O1 -fPIC -Wall -Wextra -Werror
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fsanitize-ignorelist=fuzz/ubsan.ignorelist
       -I"$device" -Isrc -Itests/support $(pkg-config --cflags Qt5Core))
libs=($(pkg-config --libs Qt5Core))

declare -A sources=(
    [sysexdata]="$device/sysexdata.cpp $device/sysexencoder.cpp $device/sysexdump.cpp"
    [sysexreceiver]="$device/sysexreceiver.cpp $device/sysexencoder.cpp $device/sysexdump.cpp"
    [fastjson]="src/fastjson.cpp tests/support/jsondifferential.cpp"
)

# Qt's JSON parser keeps a few objects when some malformed texts stop it (Qt 5.15.8): Qt's own
# leaks, not the code under test (fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
# The JSON target starts from the JSON tokens.
declare -A options=(
    [fastjson]="-dict=fuzz/json.dict"
)

for target in sysexdata sysexreceiver fastjson; do
    # shellcheck disable=SC2086
    clang++ "${flags[@]}" "fuzz/fuzz_$target.cpp" ${sources[$target]} "${libs[@]}" -o "$out/fuzz_$target"
    mkdir -p "$out/corpus_$target"
    # shellcheck disable=SC2086
    "$out/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 ${options[$target]:-} \
        -artifact_prefix="$out/${target}_" "$out/corpus_$target" "fuzz/corpus/$target"
done
