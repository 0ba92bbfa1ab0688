#!/usr/bin/env bash
# The main window under a window manager: layout services, result entry, the
# state file across restarts, ending, Help and Tip.
# Usage: shell_test.sh ZUNO DONATE_URL
source "$(dirname "$0")/lib.sh"
ZUNO=$1
URL=$2

start_x
start_wm

app=$(mktemp -d); elsewhere=$(mktemp -d); bin=$(mktemp -d)
on_exit 'rm -rf "$app" "$elsewhere" "$bin"'
cp "$ZUNO" "$app/zuno"
# A stand-in browser, found first in PATH, that records the address it is given.
printf '#!/bin/sh\nprintf "%%s" "$1" > "%s/opened"\n' "$bin" > "$bin/xdg-open"
chmod +x "$bin/xdg-open"

launch() {
  (cd "$elsewhere" && PATH="$bin:$PATH" exec "$app/zuno") & ZP=$!
  track $ZP
  W=$(find_window "$TITLE") || { fail "window did not appear"; finish; exit 1; }
  settled "$W"
}

# --- first start, from another folder, with no state file
launch
expect_eq "$(hexbytes "$app/zuno.val")" "" "start-up creates an empty state file in the program's folder"
[[ -e "$elsewhere/zuno.val" ]] && fail "state file written to the current folder" || ok "nothing written to the current folder"

hints=$(xprop -id "$W" WM_NORMAL_HINTS)
grep -q "minimum size: 420 by 409" <<<"$hints" && grep -q "maximum size: 420 by 409" <<<"$hints" \
  && ok "window is fixed at 420 x 409" || fail "size hints: $hints"
expect_eq "$(xprop -id "$W" -f _NET_WM_ICON 32c ' $0 $1' _NET_WM_ICON | cut -d' ' -f2-)" "32 32" "window has a 32 x 32 icon"
grep -q _NET_WM_STATE_ABOVE <<<"$(xprop -id "$W" _NET_WM_STATE)" && ok "window is kept above" \
  || fail "no _NET_WM_STATE_ABOVE"
shot "$W" "$app/start.png"
expect_eq "$(pixel "$app/start.png" 100 210)" "bbddbb" "background shows under the chart"

# --- entering, deleting
result "$W" 5; result "$W" 0; result "$W" 36
expect_soon "results 5, 0, 36 are saved" "05 00 24" hexbytes "$app/zuno.val"
expect_eq "$(column_text "$W")" "36 0 5" "history column lists newest first"
click "$W" $DEL_AT
expect_soon "del. drops the last result" "05 00" hexbytes "$app/zuno.val"
expect_eq "$(column_text "$W")" "0 5" "del. drops the top line"

xdotool key --window "$W" a; settled "$W"
kill -0 $ZP 2>/dev/null && ok "other keys do nothing" || fail "a plain key ended the program"
escape "$W"
wait_exit $ZP && st=0 || st=$?; expect_eq "$st" 0 "Escape ends the program with status 0"

# --- restart: the history comes back; clear; del. on an empty history
launch
expect_eq "$(hexbytes "$app/zuno.val")" "05 00" "a restart keeps the file"
expect_eq "$(column_text "$W")" "0 5" "a restart shows the saved history"
click "$W" $CLEAR_AT
expect_soon "clear empties the file" "" hexbytes "$app/zuno.val"
inode=$(stat -c %i "$app/zuno.val")
click "$W" $DEL_AT; settled "$W"
expect_eq "$(stat -c %i "$app/zuno.val")" "$inode" "del. on an empty history writes nothing"

# --- Help: a modal window; the main close box waits; Escape closes only it
click "$W" $HELP_AT
# The help window, once it is the active one.
H=""
help_active() { H=$(xdotool getactivewindow 2>/dev/null) && [[ -n "$H" && "$H" != "$W" ]]; }
wait_for help_active || fail "Help opened no window"
geo=$(xwininfo -id "$H" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print x, y, w, h}')
expect_eq "$geo" "415 412 450 200" "Help opens a 450 x 200 window centred on the screen"
xdotool mousemove --window "$H" 100 50 click 1
expect_eq "$(copy_raw "$H" 100 50)" "$(printf 'Be wise, confident and cautious.\nPlease first add 24 rolls from history, then adjust your bets using the big up and down buttons, continue by filling the new roll.\nUse the midle one to see other graph. \n\nIf you win, tip are wellcome. Thanks.')" \
  "the help text can be selected and copied whole"
xdotool mousemove --window "$H" 100 50 key --window "$H" x
[[ "$(copy_raw "$H" 100 50)" == Be\ wise* ]] && ok "the help text cannot be edited" || fail "typing changed the help text"
close_window "$W"; copy_raw "$H" 100 50 >/dev/null   # a round trip behind the close request
kill -0 $ZP 2>/dev/null && ok "the main close box does nothing while Help is open" || fail "program ended under Help"
xdotool key Escape || fail "xdotool key Escape"   # to the focused help window, through the server
visible_windows() { xdotool search --onlyvisible --pid $ZP | wc -l; }
expect_soon "Escape closes the help window, leaving the main window and its chart" 2 visible_windows
kill -0 $ZP 2>/dev/null && ok "Escape closes only the help window" || fail "Escape in Help ended the program"

# --- Tip: the address goes to the desktop's opener and nothing else changes
click "$W" $TIP_AT
expect_soon "Tip hands the donation address to the browser" "$URL" cat "$bin/opened"
expect_eq "$(hexbytes "$app/zuno.val")" "" "Tip changes nothing else"

# --- the close box
close_window "$W"
wait_exit $ZP && st=0 || st=$?; expect_eq "$st" 0 "the close box ends the program with status 0"

finish
