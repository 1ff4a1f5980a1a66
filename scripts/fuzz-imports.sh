#!/usr/bin/env bash
# Fuzzes the two preset imports (a single preset file, a version 1.0 collection), each for a
# bounded time (seconds, default 60); scripts/fuzz-targets.sh builds and runs them.
# Needs clang with its runtime libraries (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
exec "$(dirname "$0")/fuzz-targets.sh" "${1:-60}" presetfile v1collection
