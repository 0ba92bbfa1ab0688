#!/usr/bin/env bash
# The program under a tight address-space limit (ulimit -v): the GL driver draws
# within it, the seen set keeps within its share and, where growth is still
# refused, goes on without recording. Many middle-button presses later the
# program runs on.
# Usage: memory_test.sh ZUNO
source "$(dirname "$0")/lib.sh"
ZUNO=$1

start_x
app=$(program_copy "$ZUNO")

# run_limited KB PRESSES: 24 results, a middle press (results read from the
# file start no search, and the arrows wait for one), the up arrow (18 bets,
# so that each press searches its whole time box), then PRESSES middle-button
# presses.
run_limited() {
  local kb=$1 presses=$2 w i status
  printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18' >"$app/zuno.val"
  (ulimit -v "$kb" && cd "$app" && exec ./zuno) &
  local zp=$!
  track $zp
  w=$(find_window "$TITLE") || { fail "$kb kB: window did not appear"; kill $zp 2>/dev/null; return; }
  # (a round trip fails when the program has died: the loop reads that next)
  click "$w" $MIDDLE_AT
  settled "$w" || true
  click "$w" $UP_AT
  [[ "$(panel_text "$w")" == "18 Bets "* ]] && ok "$kb kB: 18 bets kept" || fail "$kb kB: the up arrow kept no 18 bets"
  for ((i = 0; i < presses; i++)); do
    kill -0 $zp 2>/dev/null || break
    click "$w" $MIDDLE_AT
    settled "$w" || true
  done
  if kill -0 $zp 2>/dev/null; then
    ok "$kb kB: still running after $presses presses"
    # Candles are coloured; the chart's black and the no-GL message's white are not.
    shot "$w" "$app/limited.png"
    local coloured
    coloured=$("$CONVERT" "$app/limited.png" -crop 250x200+0+0 +repage txt:- 2>/dev/null |
      awk -F'[(),]' 'NR > 1 { hi = $2; lo = $2; for (i = 3; i <= 4; i++) { if ($i > hi) hi = $i; if ($i < lo) lo = $i }
                              if (hi - lo > 60) n++ } END { print n + 0 }')
    ((coloured > 50)) && ok "$kb kB: the chart draws its candles" || fail "$kb kB: no candles drawn ($coloured)"
    find_window "$TITLE" >/dev/null && ok "$kb kB: window there" || fail "$kb kB: no window"
    kill $zp
    wait $zp 2>/dev/null || true
  else
    status=0; wait $zp || status=$?
    fail "$kb kB: the program ended (status $status) at press $i"
  fi
}

run_limited 1000000 80
run_limited 400000 20 # the software GL driver once ended the program here, at start
run_limited 300000 40
run_limited 250000 20 # and here, at the first search (no room for a thread)

finish
