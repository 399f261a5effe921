#!/usr/bin/env bash
# Installs what is missing, builds the 64-bit engine and starts it at the console.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages cmake make g++ googletest libgtest-dev
# The tree test.sh uses, configured alike, so that neither script undoes the other; only the engine
# is built here.
configure_tree . build/x64
cmake --build build/x64 -j "$(nproc)" --target marox-x64 >/dev/null
exec build/x64/marox-x64 "$@"
