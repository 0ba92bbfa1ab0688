#!/usr/bin/env bash
# Input that must not be lost, on the real window: a typed 17 after the
# program was stopped (its toolkit's next timer then fires at once), results
# clicked and typed during a slow paste (kept and entered after it, the panel
# saying a paste is under way), a paste cut by the program's own stop, and the
# black chart of a start with 24 results saying how to draw a split.
# Usage: input_test.sh ZUNO SLOW_CLIPBOARD
source "$(dirname "$0")/lib.sh"
ZUNO=$1
SLOW=$2

app=$(program_copy "$ZUNO")
launch() {
  "$app/zuno" & ZP=$!
  track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "window did not appear"; finish; }
  settled "$W"
}
# expect_line MESSAGE TEXT: the panel's text comes to start with TEXT.
expect_line() { expect_soon "$1" "$2" panel_head ${#2}; }
keys() { xdotool key --window "$W" "$@" || fail "xdotool key $*"; }
# stopped SECONDS: the program stopped (SIGSTOP) that long, then let go on.
stopped() { kill -STOP $ZP; sleep "$1"; kill -CONT $ZP; }

start_x
: >"$app/zuno.val"
launch

# --- the typing pause against a stop. A 2 waits when the program is stopped
# for 2 s: past its pause on the clock, it is entered alone once the program
# runs again; the late timer makes FLTK fire the next pause at once, and the 1
# then 7 typed right after must still be 17.
keys 2
stopped 2
expect_file "a digit that waited through a stop of 2 s is entered alone" "02"
keys 1 7
expect_file "1 then 7 typed after the stop are 17" "02 11"
# And the pause still ends on its own.
keys 3
expect_file "a lone 3 is entered after its pause" "02 11 03"

# --- results clicked and typed during a slow paste: kept, then entered after
# what the paste brought, in their order.
# owner TEXT PARTS GAP_MS [STOP]: a slow owner holds the clipboard.
owner() {
  OWNER_SAYS=$(mktemp -p "$_scratch")
  "$SLOW" "$@" >"$OWNER_SAYS" & track $!
  wait_for grep -qx owner "$OWNER_SAYS" || fail "the slow owner did not take the clipboard"
}
taken() { wait_for grep -qx gone "$OWNER_SAYS" || fail "the paste never ended"; }
# top_line: the panel's first line, as a digest of its pixels.
top_line() {
  shot "$W" "$app/top.png" || return 1
  "$CONVERT" "$app/top.png" -crop "$PANEL_TOP" +repage rgb:- 2>/dev/null | md5sum
}
bare=$(top_line)
owner "30 31 32 " 3 700
keys ctrl+v
wait_for grep -qx asked "$OWNER_SAYS" || fail "the paste did not ask the owner"
click "$W" $(result_at 5)
keys 1 2
click "$W" $(result_at 20)
noticed() { local now; now=$(top_line) || now=$bare; [[ "$now" != "$bare" ]] && echo yes || echo no; }
expect_soon "the panel says a paste is under way" yes noticed
grep -qx gone "$OWNER_SAYS" && fail "only once the paste was over" || ok "while the paste still waits"
taken
expect_file "what was clicked and typed during it comes after the paste, in its order" "02 11 03 1e 1f 20 05 0c 14"
expect_line "and the panel says so" "Pasted: 3 results; what was clicked or typed during the paste was done after it"

# --- a paste cut by this program's own stop is not blamed on the other program
owner "1 2 3 4 5 6 7 8 " 8 2500
keys ctrl+v
wait_for grep -qx asked "$OWNER_SAYS" || fail "the paste did not ask the owner"
stopped 3
taken
expect_line "a paste the program's own stop cut says so" \
  "Not pasted: this program was stopped (suspended) during the paste, and it ran out of time"
expect_file "nothing of it is appended" "02 11 03 1e 1f 20 05 0c 14"
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"

# --- a start with 24 results: no split yet, and the black chart says how to draw one
printf '\x0f\x22\x08\x17\x1e\x04\x00\x1e\x10\x23\x0e\x0c\x1e\x22\x23\x1e\x19\x09\x0e\x09\x21\x18\x00\x04' >"$app/zuno.val"
launch
# bright_in_chart: the count of light pixels in the chart's middle band.
bright_in_chart() {
  shot "$W" "$app/chart.png" || return 1
  "$CONVERT" "$app/chart.png" -crop 280x30+0+85 +repage txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $2 > 200 && $3 > 200 && $4 > 200 { n++ } END { print n + 0 }'
}
lit() { local n; n=$(bright_in_chart) || n=0; ((n > 30)) && echo yes || echo no; }
expect_soon "the black chart of a start with 24 results has a line of text" yes lit
panel=$(panel_text "$W")
[[ "$panel" == "Be wise, confident and cautious."* ]] && ok "the panel's text is the usual one at a start" ||
  fail "the panel says: $panel"
keys m
# The split's candles are coloured, the note white: once drawn, no white line is left.
expect_soon "once a split is drawn the line goes" no lit
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
finish
