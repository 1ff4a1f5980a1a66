#!/usr/bin/env bash
# Builds the named fuzz targets (fuzz/CMakeLists.txt: libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, with clang) into build-fuzz and runs each for SECONDS.
# Usage: scripts/fuzz-targets.sh SECONDS TARGET...   (scripts/fuzz.sh and fuzz-imports.sh name theirs)
# Seeds: fuzz/corpus/<target>/ (kept small, in the repository); new inputs go to a scratch
# corpus under build-fuzz/. A finding stops the script with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="$1"
shift
out=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$out" -DVANTELO_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$out" -j"$(nproc)" --target "${@/#/fuzz_}"

# Qt and fontconfig keep some objects to the end of the process: their leaks, not those of the
# code under test (fuzz/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
# The targets that read JSON start from its tokens.
declare -A options=(
    [fastjson]=-dict=fuzz/json.dict
    [presetfile]=-dict=fuzz/json.dict
    [v1collection]=-dict=fuzz/json.dict
)

# The targets keep their scratch files in the temporary folder: one of this run's own, removed
# at its end however it ends.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

for target in "$@"; do
    mkdir -p "$out/corpus_$target"
    # shellcheck disable=SC2086
    "$out/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 ${options[$target]:-} \
        -artifact_prefix="$out/${target}_" "$out/corpus_$target" "fuzz/corpus/$target"
done
