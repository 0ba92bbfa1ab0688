#!/usr/bin/env bash
# The latency a player feels on the middle button, measured from outside the
# built program: from a button release as the program reads it to the end of
# the last chart buffer swap after it, as the press clock (zuno_pressclock,
# preloaded) logs them. The presses start at a fixed interval, as a player's
# would, so that what the program does in the time between them counts as it
# would for the player.
# Usage: press_latency.sh ZUNO SHIM [PRESSES] [GAP_MS]   (60 presses, 700 ms apart)
# Prints the latencies in ms on one line, then their median, p90, max and how
# many were over 250 ms. A press with no swap after it means the measurement
# failed: the status is then non-zero. With ZUNO_PRESSCLOCK_LOG set, the log is
# kept in that file. FLTK reads the events queued during a search before that
# search's swap, so presses closer than a search's time box (about 200 ms)
# would be timed against the wrong swap.
here=$(dirname "$0")
source "$here/../tests/window/lib.sh"

# (lib.sh's trap would add a line of its own to every exit with a status)
die() { trap - ERR; echo "press_latency: $*" >&2; exit 2; }
(($# >= 2 && $# <= 4)) || die "usage: press_latency.sh ZUNO SHIM [PRESSES] [GAP_MS]"
ZUNO=$1
[[ -x "$ZUNO" ]] || die "no program at $ZUNO"
[[ -f "$2" ]] || die "no press clock at $2"
SHIM=$(realpath "$2")
# LD_PRELOAD splits its list at blanks and colons.
[[ "$SHIM" != *[[:space:]:]* ]] || die "the press clock's path cannot be preloaded: $SHIM"
PRESSES=${3:-60}
GAP_MS=${4:-700}
[[ "$PRESSES" =~ ^[1-9][0-9]*$ && "$GAP_MS" =~ ^[1-9][0-9]*$ ]] || die "PRESSES and GAP_MS are positive whole numbers"

start_x
start_wm || die "openbox did not start"
app=$(program_copy "$ZUNO")
log=$(realpath -m "${ZUNO_PRESSCLOCK_LOG:-$app/pressClock.log}")
: >"$log"
# Any 24 results: 1 to 24.
printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18' >"$app/zuno.val"
(cd "$app" && ZUNO_PRESSCLOCK_LOG=$log LD_PRELOAD=$SHIM exec ./zuno) &
ZP=$!
track $ZP
W=$(window_of $ZP "$TITLE") || die "the program's window did not appear"

# Results read from the file start no search, and the arrows stay inactive
# until one has run: a first middle press searches all 37 bets (which ends at
# the first candidate) and makes them active. Up then keeps 18 bets, so that
# every press after it searches its whole time box.
click "$W" $MIDDLE_AT
settled "$W"
click "$W" $UP_AT
[[ "$(panel_text "$W")" == "18 Bets "* ]] || die "the up arrow did not keep 18 bets"
# (the clicks of the settling above are releases too: the log's reader skips them)
echo start >>"$log"

nowUs() { echo "${EPOCHREALTIME//[!0-9]/}"; }
# sleepUntil US: sleeps until the microsecond clock reads US (no time if past).
sleepUntil() {
  local left=$(($1 - $(nowUs)))
  ((left <= 0)) || sleep "$((left / 1000000)).$(printf '%06d' $((left % 1000000)))"
}
t0=$(nowUs)
for ((i = 0; i < PRESSES; i++)); do
  sleepUntil $((t0 + i * GAP_MS * 1000))
  click "$W" $MIDDLE_AT
done
# The last press gets its gap too before the window goes.
sleepUntil $((t0 + PRESSES * GAP_MS * 1000))
close_window "$W"
wait_exit $ZP || die "the program did not end when its window was closed"

trap - ERR
awk -v presses="$PRESSES" -f "$here/press_latency.awk" "$log"
