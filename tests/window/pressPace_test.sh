#!/usr/bin/env bash
# Presses at a player's quickest pace are all answered, and a held key leaves
# no searches behind it: clicks of the middle button 0.15 s apart each get a
# search of their own, and once M is released after a held repeat, at most one
# search starts after the release (the press measurement's log, read by
# bench/press_latency.awk, shows each search's new split). How long a press
# takes is the benchmark's business: nothing here is timed.
# Usage: pressPace_test.sh ZUNO SHIM
source "$(dirname "$0")/lib.sh"
ZUNO=$1
SHIM=$2
bench="$(dirname "$0")/../../bench/press_latency.sh"
CLICKS=8

# --- clicks closer than a search's time box
status=0
out=$(bash "$bench" --idle 0 "$ZUNO" "$SHIM" $CLICKS 150 2>"$_scratch/stderr") || status=$?
[[ -s "$_scratch/stderr" ]] && sed 's/^/  stderr: /' "$_scratch/stderr"
# The measurement fails when a click has no answer of its own, or there are more.
expect_eq "$status" 0 "$CLICKS clicks 0.15 s apart: each answered by a search of its own"
read -ra latencies <<<"$(sed -n 1p <<<"$out")"
expect_eq "${#latencies[@]}" $CLICKS "one answer per click"

# --- M held down with the keyboard's repeat
status=0
out=$(bash "$bench" --idle 0 --hold 2500 "$ZUNO" "$SHIM" 2>"$_scratch/stderr") || status=$?
[[ -s "$_scratch/stderr" ]] && sed 's/^/  stderr: /' "$_scratch/stderr"
expect_eq "$status" 0 "the held key is measured"
re='^held: ([0-9]+) presses, ([0-9]+) answers, [0-9]+ unanswered; after the release ([0-9]+) answers'
if [[ "$(sed -n 3p <<<"$out")" =~ $re ]]; then
  presses=${BASH_REMATCH[1]} answers=${BASH_REMATCH[2]} after=${BASH_REMATCH[3]}
  ((presses > answers)) && ok "the key repeated faster than searches end ($presses presses, $answers searches)" \
    || fail "the key's repeats did not outrun the searches: $presses presses, $answers searches"
  # The search running at the release ends after it; one more may start for
  # a repeat that came in during it; any further one is a backlog.
  ((after <= 2)) && ok "after the release at most one search starts ($after end after it)" \
    || fail "a backlog: $after searches ended after the release"
else
  fail "no summary of the held key: $out"
fi

finish
