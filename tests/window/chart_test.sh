#!/bin/bash
# The chart on screen: candles, last-close line, crosshair, right-button pan and
# the trend line, read back from screenshot pixels.
# Usage: chart_test.sh ZUNO CHART_HARNESS (the program itself is not used here).
source "$(dirname "$0")/lib.sh"
HARNESS=$2
TMP=$(mktemp -d)
on_exit 'rm -rf "$TMP"'

# near ACTUAL EXPECTED TOLERANCE: every channel within TOLERANCE (decimal).
near() {
  local i a e
  [[ ${#1} == 6 ]] || return 1
  for i in 0 2 4; do
    a=$((16#${1:i:2})); e=$((16#${2:i:2}))
    (( a - e <= $3 && e - a <= $3 )) || return 1
  done
}

# expect_colour FILE X Y EXPECTED TOLERANCE MESSAGE
expect_colour() {
  local got; got=$(pixel "$1" "$2" "$3")
  if near "$got" "$4" "$5"; then ok "$6"; else fail "$6: ($2,$3) is '$got', expected about $4"; fi
}

# expect_colour_at_one FILE "X Y" "X Y" EXPECTED TOLERANCE MESSAGE: a line that lies
# on a pixel boundary may be drawn on either side of it.
expect_colour_at_one() {
  local a b
  a=$(pixel "$1" $2); b=$(pixel "$1" $3)
  if near "$a" "$4" "$5" || near "$b" "$4" "$5"; then ok "$6"
  else fail "$6: ($2) is '$a' and ($3) is '$b', expected about $4"; fi
}

# shot_when FILE X Y EXPECTED TOLERANCE: takes screenshots into FILE until the
# pixel at (X, Y) is about EXPECTED (the frame drawn), or DEADLINE passes.
shot_when() {
  local end=$((SECONDS + DEADLINE))
  while :; do
    shot "$W" "$1" && near "$(pixel "$1" "$2" "$3")" "$4" "$5" && return 0
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}
near_one() { near "$(pixel "$1" $2)" "$4" "$5" || near "$(pixel "$1" $3)" "$4" "$5"; }
# shot_when_one FILE "X Y" "X Y" EXPECTED TOLERANCE: the same for a line that may
# lie on either side of a pixel boundary.
shot_when_one() {
  local end=$((SECONDS + DEADLINE))
  while :; do
    shot "$W" "$1" && near_one "$@" && return 0
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}

start_x
# 12 candles: 0 and 1 rise 1 -> 2, 2 falls 1 -> 0, 3 rises -1 -> 0, 4..11 fall
# 1 -> 0; lowest low -1, highest high 2. Fitted for 22 slots the view is
# x -1..22 over 250 px and y -1.15..2.15 over 200 px: chart x is at column
# (x + 1) * 250 / 23, chart y at row (2.15 - y) * 200 / 3.3.
"$HARNESS" 110100011010101010101010 &
track $!
W=$(find_window '^chart harness$') || { fail "no harness window"; finish; exit; }
xdotool mousemove --window "$W" 300 300
shot_when "$TMP/still.png" 7 10 00ff00 64 || fail "the candles were never drawn"
# Candle 0 (rising) covers columns 7..14 and rows 9..69; corners, clockwise from
# the top left: close at the left green, close at the right yellow, open at the
# right cyan, open at the left white.
expect_colour "$TMP/still.png" 7 10 00ff00 64 "rising candle: top left green"
expect_colour "$TMP/still.png" 14 10 ffff00 64 "rising candle: top right yellow"
expect_colour "$TMP/still.png" 14 68 00ffff 64 "rising candle: bottom right cyan"
expect_colour "$TMP/still.png" 7 68 ffffff 64 "rising candle: bottom left white"
# Candle 2 (falling) covers columns 28..36 and rows 70..130: open at the left red,
# open at the right yellow, close at the right magenta, close at the left white.
expect_colour "$TMP/still.png" 28 71 ff0000 64 "falling candle: top left red"
expect_colour "$TMP/still.png" 36 71 ffff00 64 "falling candle: top right yellow"
expect_colour "$TMP/still.png" 36 128 ff00ff 64 "falling candle: bottom right magenta"
expect_colour "$TMP/still.png" 28 128 ffffff 64 "falling candle: bottom left white"
expect_colour "$TMP/still.png" 16 40 000000 0 "black between candles"
expect_colour "$TMP/still.png" 200 30 000000 0 "black right of the candles"
expect_colour "$TMP/still.png" 3 150 000000 0 "black left of candle 0"
# The last close, 0, is at row 130.3, from candle 0 to candle 11 (column 130).
expect_colour "$TMP/still.png" 70 130 1a4d1a 2 "last-close line on its row"
expect_colour "$TMP/still.png" 70 129 000000 0 "nothing above the last-close line"
expect_colour "$TMP/still.png" 70 131 000000 0 "nothing below the last-close line"
expect_colour "$TMP/still.png" 140 130 000000 0 "last-close line ends at the last candle"

# The crosshair through the pointer, from chart x 0 (column 10.9) rightwards.
# Entering the chart draws nothing; the crosshair comes with the next motion.
xdotool mousemove --window "$W" 179 50 sleep 0.1 mousemove --window "$W" 180 50
shot_when_one "$TMP/pointer.png" "179 150" "180 150" 4d664d 2 || fail "no crosshair came"
expect_colour_at_one "$TMP/pointer.png" "150 49" "150 50" 4d664d 2 "crosshair on the pointer's row"
expect_colour_at_one "$TMP/pointer.png" "179 150" "180 150" 4d664d 2 "crosshair on the pointer's column"
expect_colour "$TMP/pointer.png" 5 50 000000 0 "crosshair row starts at chart x 0"

# A right-button drag by (30, 30) carries the picture along.
xdotool mousedown 3 sleep 0.1 mousemove --window "$W" 190 60 sleep 0.1 \
  mousemove --window "$W" 210 80 sleep 0.1 mouseup 3
shot_when "$TMP/panned.png" 37 40 00ff00 64 || fail "the pan was never drawn"
expect_colour "$TMP/panned.png" 37 40 00ff00 64 "panned candle: top left green"
expect_colour "$TMP/panned.png" 44 40 ffff00 64 "panned candle: top right yellow"
expect_colour "$TMP/panned.png" 44 98 00ffff 64 "panned candle: bottom right cyan"
expect_colour "$TMP/panned.png" 37 98 ffffff 64 "panned candle: bottom left white"
expect_colour "$TMP/panned.png" 7 10 000000 0 "black where the candle was"
expect_colour "$TMP/panned.png" 100 160 1a4d1a 2 "panned last-close line"

# A trend line: pressed at (150, 170), the pointer then at (220, 170). It runs
# from the anchor to the pointer's side only, over the crosshair's row.
xdotool mousemove --window "$W" 150 170 sleep 0.1 click 1 sleep 0.1 mousemove --window "$W" 220 170
shot_when_one "$TMP/trend.png" "190 169" "190 170" e6e6e6 2 || fail "no trend line was drawn"
expect_colour_at_one "$TMP/trend.png" "190 169" "190 170" e6e6e6 2 "trend line drawn in light grey"
expect_colour_at_one "$TMP/trend.png" "140 169" "140 170" 4d664d 2 "no trend line behind its anchor"

# Escape drops it (and is used up: otherwise it would close the window); the
# next pointer move repaints without it.
xdotool key --window "$W" Escape
xdotool mousemove --window "$W" 220 185
shot_when "$TMP/escaped.png" 190 169 000000 0
if ! xdotool search --onlyvisible --name '^chart harness$' >/dev/null; then
  fail "Escape closed the window instead of cancelling the trend line"
  finish
  exit
fi
ok "Escape was used up by the chart"
expect_colour "$TMP/escaped.png" 190 169 000000 0 "trend line gone after Escape (row 169)"
expect_colour "$TMP/escaped.png" 190 170 000000 0 "trend line gone after Escape (row 170)"

finish
