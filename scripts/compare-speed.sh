#!/usr/bin/env bash
# Speed of the working tree against an earlier commit, measured side by side in one run: builds the
# commit in a scratch directory (removed at the end) and the working tree in its usual build tree,
# then runs `marox-bench search`, `marox-bench eval` and `marox-perft` (start position, depth 6) of
# both in turn, five times each, and prints each figure's median and the ratio working tree / commit.
# A benchmark that prints figures, not a test: nothing passes or fails, but a tool that cannot be
# built ends the run with an error.
#
# Usage: scripts/compare-speed.sh [--x64 | --x86 | --both] [--runs N] <commit>
#   --x64 (the default) the 64-bit target, --x86 the 32-bit one, --both one after the other.
# JOBS sets the build's parallel jobs (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

usage() {
    echo "usage: scripts/compare-speed.sh [--x64 | --x86 | --both] [--runs N] <commit>" >&2
    exit 2
}

targets=(x64)
runs=5
commit=""
while [ $# -gt 0 ]; do
    case "$1" in
    --x64) targets=(x64) ;;
    --x86) targets=(x86) ;;
    --both) targets=(x64 x86) ;;
    --runs)
        [ $# -ge 2 ] || usage
        runs=$2
        shift
        ;;
    -*) usage ;;
    *)
        [ -z "$commit" ] || usage
        commit=$1
        ;;
    esac
    shift
done
[ -n "$commit" ] || usage
revision=$(git rev-parse --verify --quiet "$commit^{commit}") || {
    echo "error: \"$commit\" is not a commit" >&2
    exit 2
}
packages=(cmake make g++ googletest libgtest-dev)
[[ " ${targets[*]} " = *" x86 "* ]] && packages+=(g++-multilib)
ensure_packages "${packages[@]}"
jobs=${JOBS:-4}
perft_fen="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
perft_depth=6

scratch=$(mktemp -d "${TMPDIR:-/tmp}/marox-compare-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
git archive "$revision" | tar -x -C "$scratch" --one-top-level=source

# build <source directory> <build directory> <target> <name>: the two tools, Release, as test.sh
# builds them; <name> tells the user which side failed.
build() {
    (
        if [ "$3" = x86 ]; then
            export CFLAGS=-m32 CXXFLAGS=-m32 LDFLAGS=-m32
        fi
        configure_tree "$1" "$2"
    ) || {
        echo "error: cannot configure $4 in $2" >&2
        exit 1
    }
    cmake --build "$2" -j "$jobs" --target marox-bench marox-perft >/dev/null || {
        echo "error: cannot build marox-bench and marox-perft of $4 in $2" >&2
        exit 1
    }
    local tool
    for tool in marox-bench marox-perft; do
        [ -x "$2/$tool" ] || {
            echo "error: $tool of $4 is missing after the build in $2" >&2
            exit 1
        }
    done
}

# One figure of one run, from the tool's own output: nodes or evaluations per second. The search
# also leaves its node total in <build directory>/search-nodes.
search_speed() {
    local output
    output=$("$1/marox-bench" search)
    awk '/^search: total nodes/ { print $4 }' <<<"$output" >"$1/search-nodes"
    awk '/^search: total .*nodes per second/ { print $(NF-3) }' <<<"$output"
}
eval_speed() { "$1/marox-bench" eval | awk '/evaluations per second/ { print $(NF-3) }'; }
perft_speed() { "$1/marox-perft" "$perft_fen" "$perft_depth" | awk '/nodes per second/ { print $(NF-3) }'; }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare_target() {
    local target=$1
    local base_dir="$scratch/build-$target"
    local work_dir="build/$target"
    echo "== $target: building $commit ($(git rev-parse --short "$revision")) and the working tree"
    build "$scratch/source" "$base_dir" "$target" "$commit"
    build . "$work_dir" "$target" "the working tree"

    local figure
    for figure in search eval perft; do
        local base=() work=() i
        # Alternately, so that a change of the machine's load falls on both sides alike.
        for ((i = 0; i < runs; ++i)); do
            base+=("$("${figure}_speed" "$base_dir")")
            work+=("$("${figure}_speed" "$work_dir")")
        done
        local base_median work_median
        base_median=$(median "${base[@]}")
        work_median=$(median "${work[@]}")
        printf '%-3s %-6s %s median %12.0f   working tree median %12.0f   ratio %.3f\n' "$target" "$figure" \
            "$commit" "$base_median" "$work_median" "$(awk -v w="$work_median" -v b="$base_median" 'BEGIN { print w / b }')"
        printf '    runs per second, %s: %s\n' "$commit" "${base[*]}"
        printf '    runs per second, working tree: %s\n' "${work[*]}"
    done
    local base_nodes work_nodes
    base_nodes=$(cat "$base_dir/search-nodes")
    work_nodes=$(cat "$work_dir/search-nodes")
    echo "$target search node total: $commit $base_nodes, working tree $work_nodes$([ "$base_nodes" = "$work_nodes" ] || echo '  (DIFFERENT)')"
}

echo "figures: marox-bench search (nodes per second), marox-bench eval (evaluations per second)," \
    "marox-perft start position depth $perft_depth (nodes per second); $runs runs each, medians"
for target in "${targets[@]}"; do
    compare_target "$target"
done
