#!/usr/bin/env bash
# Builds the fuzz targets of the two preset imports (a single preset file, a version 1.0
# collection) with clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for a bounded time (seconds, default 60).
# Seeds: fuzz/corpus/<target>/ (small, in the repository); new inputs go to a scratch corpus
# under build-fuzz/. A finding stops the script with a non-zero status.
# Needs clang with its runtime libraries (Debian: clang, libclang-rt-dev) and pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out=build-fuzz
mkdir -p "$out"

flags=(-std=c++17 -g -O1 -fPIC -Wall -Wextra -Werror
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fsanitize-ignorelist=fuzz/ubsan.ignorelist
       -Isrc -Ifuzz -I"$out" $(pkg-config --cflags Qt5Widgets))
libs=($(pkg-config --libs Qt5Widgets))
sources=(src/importexporthandler.cpp src/presetinterface.cpp src/jsonstorefile.cpp src/fastjson.cpp src/filechooser.cpp
         src/bundlepaths.cpp src/storefileproblems.cpp "$out/moc_importexporthandler.cpp" "$out/moc_presetinterface.cpp"
         "$out/moc_storefileproblems.cpp")

moc="$(pkg-config --variable=host_bins Qt5Core)/moc"
for header in importexporthandler presetinterface storefileproblems; do
    "$moc" "src/$header.h" -o "$out/moc_$header.cpp"
done

export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
for target in presetfile v1collection; do
    clang++ "${flags[@]}" "fuzz/fuzz_$target.cpp" "${sources[@]}" "${libs[@]}" -o "$out/fuzz_$target"
    mkdir -p "$out/corpus_$target"
    "$out/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -dict=fuzz/json.dict \
        -artifact_prefix="$out/${target}_" "$out/corpus_$target" "fuzz/corpus/$target"
done
