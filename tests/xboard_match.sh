#!/usr/bin/env bash
# A short match through the real xboard GUI, headless under Xvfb: Marox against Fairy-Max, two
# games with pondering off (-xponder) and two with it on (-ponder), 30 seconds a game. It passes
# only when every game ends by the rules (mate, resignation, a draw or xboard's adjudication), Marox
# never loses on time, never plays an illegal move and never crashes or hangs, and pgn-extract reads
# every saved game. On failure the logs are printed and kept.
#
# Usage: xboard_match.sh <path to marox-x64>
set -uo pipefail

marox=$(realpath "$1")
xboard=/usr/games/xboard
fairymax=/usr/games/fairymax
pgnextract=/usr/games/pgn-extract
games_per_run=2
hang_check_seconds=600

for tool in "$xboard" "$fairymax" "$pgnextract" "$(command -v Xvfb || echo Xvfb)"; do
    if [ ! -x "$tool" ]; then
        echo "SKIP: $tool is not installed (test.sh installs xboard, xvfb, fairymax and pgn-extract)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/marox-xboard-XXXXXX")
xvfb_pid=""
failed=0

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
    fi
}
trap stop_xvfb EXIT

fail() {
    echo "FAIL: $*"
    failed=1
}

# 1. A display number nobody uses; another Xvfb may take it first, then the next one is tried.
display=""
for number in $(seq 90 199); do
    [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ] && continue
    Xvfb ":${number}" -screen 0 800x600x16 -nolisten tcp >"$work/xvfb-${number}.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X${number}" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X${number}" ]; then
        display=":${number}"
        break
    fi
    stop_xvfb
done
if [ -z "$display" ]; then
    echo "FAIL: no X display could be started"
    cat "$work"/xvfb-*.log
    exit 1
fi

# 2. Both runs at once on the one display, each in its own directory with its own Marox.ini.
run_match() {
    local name=$1 ponder_flag=$2
    local dir="$work/$name"
    mkdir -p "$dir"
    printf 'max_transp_size=16\nmax_pawns_size=2\nlog_file=marox.log\n' >"$dir/Marox.ini"
    : >"$dir/xboardrc"
    local started=$SECONDS
    DISPLAY=$display timeout "$hang_check_seconds" "$xboard" -noGUI -xexit \
        -settingsFile "$dir/xboardrc" -saveSettingsOnExit false \
        -fcp "$marox" -fd "$dir" -scp "$fairymax" -sd "$dir" \
        -matchGames "$games_per_run" -tc 0:30 -inc 0 "$ponder_flag" -autoCallFlag true -delayBeforeQuit 500 \
        -saveGameFile "$dir/games.pgn" -debug -nameOfDebugFile "$dir/xboard.debug" \
        >"$dir/xboard.out" 2>&1
    echo $? >"$dir/exit-code"
    echo $((SECONDS - started)) >"$dir/seconds"
}

run_match xponder -xponder &
xponder_pid=$!
run_match ponder -ponder &
ponder_pid=$!
wait "$xponder_pid" "$ponder_pid"
stop_xvfb

# 3. Every game of a run: its players, result and the comment that tells how it ended.
game_endings() {
    awk 'BEGIN { RS = "\\[Event " } NR > 1 {
        white = $0; sub(/.*\[White "/, "", white); sub(/".*/, "", white)
        black = $0; sub(/.*\[Black "/, "", black); sub(/".*/, "", black)
        text = $0; gsub(/\n/, " ", text)
        ending = "(none)"; result = "*"
        if (match(text, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) {
            tail = substr(text, RSTART, RLENGTH)
            ending = tail; sub(/\}.*/, "}", ending)
            result = tail; sub(/.*\} */, "", result); sub(/ *$/, "", result)
        }
        printf "%s\t%s\t%s\t%s\n", white, black, result, ending
    }' "$1"
}

check_run() {
    local name=$1 dir="$work/$1"
    local code
    code=$(cat "$dir/exit-code")
    echo "== $name: xboard exit code $code, $(cat "$dir/seconds") s"
    [ "$code" = 0 ] || fail "$name: xboard ended with $code (124: the hang check)"
    if [ ! -s "$dir/games.pgn" ]; then
        fail "$name: no games saved"
        return
    fi
    local games=0 white black result ending marox_won
    while IFS=$'\t' read -r white black result ending; do
        games=$((games + 1))
        echo "   $white - $black: $result $ending"
        if [ "$white" = "Marox 9.32" ]; then marox_won="1-0"; else marox_won="0-1"; fi
        case "$ending" in
            *llegal* | *rash* | *xit* | *tall* | *isconnect* | *alse* | *bort*)
                fail "$name: game $games ended badly: $ending" ;;
            *time* | *Time* | *flag*)
                [ "$result" = "$marox_won" ] || fail "$name: Marox lost game $games on time: $ending" ;;
            *mate* | *Mate* | *esign* | *tale* | *epetition* | *50* | *aterial* | *raw* | *djudicat*)
                ;;
            *)
                fail "$name: game $games ended in an unknown way: $ending" ;;
        esac
        [ "$result" != "*" ] || fail "$name: game $games has no result"
    done < <(game_endings "$dir/games.pgn")
    [ "$games" = "$games_per_run" ] || fail "$name: $games games saved instead of $games_per_run"

    # pgn-extract makes every move of every game (its exit code is 0 either way).
    local report
    report=$("$pgnextract" -o /dev/null "$dir/games.pgn" 2>&1)
    echo "   pgn-extract: $(echo "$report" | tail -n 1)"
    echo "$report" | grep -q "^$games_per_run games matched out of $games_per_run\.\$" ||
        fail "$name: pgn-extract did not accept every game: $report"

    # Marox understood every move it was sent, and it answered xboard's last ping after the last
    # game (xboard kills its engines right after sending "quit", so that is not waited for).
    local log="$dir/marox.log"
    if [ ! -s "$log" ]; then
        fail "$name: Marox wrote no log"
        return
    fi
    ! grep -qE '^O: \(-?[0-9]+\) (Bad move|tellusererror)' "$log" || fail "$name: Marox refused a move or position"
    local last_ping
    last_ping=$(grep -E '^R: \(-?[0-9]+\) ping [0-9]+$' "$log" | tail -n 1 | sed 's/.* ping //')
    [ -n "$last_ping" ] && grep -qE "^O: \(-?[0-9]+\) pong $last_ping\$" "$log" ||
        fail "$name: Marox did not answer the last ping ($last_ping)"
    echo "   ponder hits played at once: $(grep -cE '^O: \(-?[0-9]+\) Number of nodes = 0$' "$log")"
}

check_run xponder
check_run ponder

if [ "$failed" != 0 ]; then
    for name in xponder ponder; do
        dir="$work/$name"
        echo "---- $name: xboard output"
        grep -v ALSA "$dir/xboard.out" | tail -n 20
        echo "---- $name: games.pgn"
        cat "$dir/games.pgn" 2>/dev/null
        echo "---- $name: end of xboard.debug"
        tail -n 60 "$dir/xboard.debug" 2>/dev/null
        echo "---- $name: end of marox.log"
        tail -n 60 "$dir/marox.log" 2>/dev/null
    done
    echo "The logs are kept in $work"
    exit 1
fi
rm -rf "$work"
echo "PASS"
