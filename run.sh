#!/usr/bin/env bash
# Installs what is missing, builds the 64-bit engine and starts it at the console.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages cmake make g++ googletest libgtest-dev
build_tree build/x64 -DMAROX_TESTS=OFF >/dev/null
exec build/x64/marox-x64 "$@"
