#!/usr/bin/env bash
# Fuzzes the SysEx readers and the data files' JSON road against Qt's (fastjson), each for a
# bounded time (seconds, default 60); scripts/fuzz-targets.sh builds and runs them.
# Needs clang with its runtime libraries (Debian: clang, libclang-rt-14-dev).
set -euo pipefail
exec "$(dirname "$0")/fuzz-targets.sh" "${1:-60}" sysexdata sysexreceiver fastjson
