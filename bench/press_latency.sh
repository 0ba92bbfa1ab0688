#!/usr/bin/env bash
# The latency a player feels, measured from outside the built program: from a
# press (a release of the middle button, or a press of M, as the X server
# stamped it) to the end of the chart buffer swap that shows its answer, as
# the press clock (zuno_pressclock, preloaded) logs them; press_latency.awk
# reads the log. The program is set up (the first search, then 18 bets), left
# idle, then pressed at a fixed pace, as a player would, so that what it does
# in the time between presses counts as it would for the player.
#
# Usage: press_latency.sh [--start-idle S0] [--idle S] ZUNO SHIM [PRESSES] [GAP_MS]
#          PRESSES middle-button clicks GAP_MS apart (60, 700 ms) after S s idle (5);
#          with S0, the program is also left idle S0 s between its start and the
#          setting up (0)
#        press_latency.sh [--idle S] [--rate DELAY_MS,PER_S] --hold MS ZUNO SHIM
#          M held down MS ms, repeating at the X server's keyboard repeat (500,33)
#        press_latency.sh --suite [--runs N] [--long] ZUNO SHIM
#          12 clicks 0.15, 0.3 and 0.7 s apart and a held key (3 s), on a program
#          idle 5 s after its start, right after the setting up; one click 5 s
#          (and with --long 60 s) after it: N runs of each (3), one program each
# Clicks print the latencies in ms on one line, then their median, p90, max and
# how many were over 250 ms; a click without its own answer fails the
# measurement (status 1). A held key prints the same for its presses (the first
# and the repeats, each answered by the first search that ended after the
# program read it), then the answers after the release and how long after it
# the last one ended. With ZUNO_PRESSCLOCK_LOG set, the log is kept in that file.
here=$(dirname "$0")

# (lib.sh's trap would add a line of its own to every exit with a status)
die() { trap - ERR; echo "press_latency: $*" >&2; exit 2; }
usage="usage: press_latency.sh [--start-idle S0] [--idle S] [--hold MS [--rate DELAY_MS,PER_S]] ZUNO SHIM [PRESSES] [GAP_MS] | --suite [--runs N] [--long] ZUNO SHIM"
START_IDLE=0 IDLE=5 HOLD_MS="" RATE=500,33 SUITE="" RUNS=3 LONG=""
while (($#)) && [[ "$1" == --* ]]; do
  case "$1" in
  --start-idle) START_IDLE=${2:-}; shift 2 || die "$usage" ;;
  --idle) IDLE=${2:-}; shift 2 || die "$usage" ;;
  --hold) HOLD_MS=${2:-}; shift 2 || die "$usage" ;;
  --rate) RATE=${2:-}; shift 2 || die "$usage" ;;
  --suite) SUITE=1; shift ;;
  --runs) RUNS=${2:-}; shift 2 || die "$usage" ;;
  --long) LONG=1; shift ;;
  *) die "$usage" ;;
  esac
done
[[ "$START_IDLE" =~ ^[0-9]+$ && "$IDLE" =~ ^[0-9]+$ && "$RUNS" =~ ^[1-9][0-9]*$ && "$RATE" =~ ^[1-9][0-9]*,[1-9][0-9]*$ ]] || die "$usage"
[[ -z "$HOLD_MS" || "$HOLD_MS" =~ ^[1-9][0-9]*$ ]] || die "$usage"

if [[ -n "$SUITE" ]]; then
  (($# == 2)) || die "$usage"
  # measure LABEL ARGS...: one run, its summary lines after the label.
  measure() {
    local label=$1 out; shift
    echo "== $label ($(uptime | sed 's/.*load/load/'))"
    out=$(bash "$0" "$@" 2>&1) || echo "(failed)"
    echo "$out" | sed 's/^/  /'
  }
  # The paces on a program left idle 5 s after its start, pressed right after
  # the setting up (whose search is the first full one); then a first press
  # after idle time that follows the setting up.
  for ((run = 1; run <= RUNS; run++)); do
    for gap in 150 300 700; do
      measure "run $run: 12 clicks ${gap} ms apart" --start-idle 5 --idle 0 "$1" "$2" 12 $gap
    done
    measure "run $run: M held 3 s (repeat $RATE)" --start-idle 5 --idle 0 --rate "$RATE" --hold 3000 "$1" "$2"
    measure "run $run: one click after 5 s idle" --idle 5 "$1" "$2" 1 700
    [[ -n "$LONG" ]] && measure "run $run: one click after 60 s idle" --idle 60 "$1" "$2" 1 700
  done
  exit 0
fi

source "$here/../tests/window/lib.sh"
if [[ -n "$HOLD_MS" ]]; then (($# == 2)) || die "$usage"; else (($# >= 2 && $# <= 4)) || die "$usage"; fi
ZUNO=$1
[[ -x "$ZUNO" ]] || die "no program at $ZUNO"
[[ -f "$2" ]] || die "no press clock at $2"
SHIM=$(realpath "$2")
# LD_PRELOAD splits its list at blanks and colons.
[[ "$SHIM" != *[[:space:]:]* ]] || die "the press clock's path cannot be preloaded: $SHIM"
PRESSES=${3:-60}
GAP_MS=${4:-700}
[[ "$PRESSES" =~ ^[1-9][0-9]*$ && "$GAP_MS" =~ ^[1-9][0-9]*$ ]] || die "PRESSES and GAP_MS are positive whole numbers"
# A backlog of searches may take many seconds to end.
DEADLINE=$((DEADLINE > 120 ? DEADLINE : 120))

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
sleep "$START_IDLE"

# Results read from the file start no search, and the arrows stay inactive
# until one has run: a first middle press searches all 37 bets (which ends at
# the first candidate) and makes them active. Up then keeps 18 bets, so that
# every press after it searches its whole time box. The clicks also give the
# window the keyboard's focus.
click "$W" $MIDDLE_AT
settled "$W"
click "$W" $UP_AT
[[ "$(panel_text "$W")" == "18 Bets "* ]] || die "the up arrow did not keep 18 bets"
# The pointer rests on the middle button: over the chart it would draw there.
xdotool mousemove --window "$W" $MIDDLE_AT
sleep "$IDLE"
# (the clicks of the settling above are releases too: the log's reader skips them)
echo start >>"$log"

if [[ -n "$HOLD_MS" ]]; then
  xset r on
  xset r rate "${RATE%,*}" "${RATE#*,}"
  # Sent through XTEST to the focused window, so that the server repeats it as
  # it repeats a real keyboard's keys (a press sent to a window does not repeat).
  xdotool keydown m
  sleep "$((HOLD_MS / 1000)).$(printf '%03d' $((HOLD_MS % 1000)))"
  xdotool keyup m
  # Whatever the press left queued is handled before the copies of settled
  # come through: after two, every search it started has ended and been drawn.
  settled "$W"
  settled "$W"
else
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
  # Every click answered, or as many as come before the deadline.
  answered() { awk -v presses="$PRESSES" -f "$here/press_latency.awk" "$log" 2>/dev/null | sed -n 2p | grep -q .; }
  wait_for answered || true
fi
close_window "$W"
wait_exit $ZP || die "the program did not end when its window was closed"

trap - ERR
if [[ -n "$HOLD_MS" ]]; then
  out=$(awk -v key=6d -f "$here/press_latency.awk" "$log") || { echo "$out"; exit 1; }
  echo "$out"
  presses=$(sed -n 's/^held: \([0-9]*\) presses.*/\1/p' <<<"$out")
  # A held key that the server did not repeat measures nothing of a held key.
  if ((presses < 2 && HOLD_MS > ${RATE%,*} + 100)); then
    echo "press_latency: the X server did not repeat the held key" >&2
    exit 1
  fi
else
  awk -v presses="$PRESSES" -f "$here/press_latency.awk" "$log"
fi
