#!/usr/bin/env bash
# Builds the editor's benchmark and runs it under the offscreen platform. It prints the README's
# Performance section: the figures with the date and the machine. Arguments go to the benchmark:
# --runs N (runs of each scenario), --only floor,start-empty,... (scenarios to run).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vantelo_benchmark >/dev/null
QT_QPA_PLATFORM=offscreen build/tools/benchmark/vantelo_benchmark.app/Contents/MacOS/vantelo_benchmark "$@"
