#!/usr/bin/env bash
# Installs what is missing, builds both targets (and a sanitizer tree) and runs every test in each.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages cmake make g++ g++-multilib googletest libgtest-dev pgn-extract xboard xvfb fairymax

build_tree build/x64
CFLAGS=-m32 CXXFLAGS=-m32 LDFLAGS=-m32 build_tree build/x86
# AddressSanitizer and UndefinedBehaviorSanitizer make an out-of-table read fail the run.
build_tree build/sanitize -DMAROX_SANITIZE=ON

# A tree that holds no test fails the run instead of passing with nothing tested.
jobs=$(nproc)
ctest --test-dir build/x64 --output-on-failure --no-tests=error -j "$jobs"
ctest --test-dir build/x86 --output-on-failure --no-tests=error -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$jobs" -LE no_sanitize
