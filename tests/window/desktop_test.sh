#!/usr/bin/env bash
# The window on a bare desktop: Tip with no opener shows the address, the history
# column keeps one roll per line, and without GLX the program still takes results
# and says in the chart area why there is no chart.
# Usage: desktop_test.sh ZUNO DONATE_URL
source "$(dirname "$0")/lib.sh"
ZUNO=$1
URL=$2

app=$(mktemp -d); nobin=$(mktemp -d)
on_exit 'rm -rf "$app" "$nobin"'
cp "$ZUNO" "$app/zuno"

launch() {
  # No opener and no browser in PATH.
  (cd "$app" && PATH="$nobin" exec "$app/zuno" 2>"$app/stderr") & ZP=$!
  track $ZP
  W=$(find_window "$TITLE") || { fail "window did not appear: $(cat "$app/stderr")"; finish; exit 1; }
  settled "$W"
}

# text_rows FILE X Y W H: the top line of every run of rows in that box holding a
# dark (text) pixel, one per line.
text_rows() {
  "$CONVERT" "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray txt:- 2>/dev/null |
    awk -F'[,:() ]+' 'NR > 1 && $3 + 0 < 100 {dark[$2] = 1}
         END {for (y = 0; y < '"$5"'; ++y) if ((y in dark) && !((y - 1) in dark)) print y}'
}

# --- Tip and the history column, under a window manager
start_x
start_wm
# 30 two-digit results, 10 to 39 less the three that are not results.
printf "$(printf '\\x%02x' $(seq 10 36) 17 25 33)" >"$app/zuno.val"
launch

click "$W" $TIP_AT
# message_window: the program's 450-pixel-wide message window, when one shows.
message_window() {
  xdotool search --onlyvisible --pid $ZP | grep -vx "$W" | while read -r id; do
    [[ "$(xwininfo -id "$id" | awk '/Width/{print $2}')" == 450 ]] && echo "$id"; done | head -1
}
has_message() { [[ -n "$(message_window)" ]]; }
if wait_for has_message; then
  M=$(message_window)
  copied=$(copy_raw "$M" 100 50)
  [[ "$copied" == *"$URL"* ]] && ok "Tip with no opener shows the address as selectable text" \
    || fail "Tip's message does not hold the address: '$copied'"
  click "$M" 420 190   # its Close button
  no_message() { ! has_message; }
  wait_for no_message || fail "the message window stays after Close"
else
  fail "Tip with no opener showed nothing"
fi

shot "$W" "$app/column.png"
# The column's text area: inside its frame at x = 380 and left of its scrollbar.
mapfile -t rows < <(text_rows "$app/column.png" 383 18 26 354)
gaps=()
for ((i = 1; i < ${#rows[@]}; ++i)); do gaps+=($((rows[i] - rows[i - 1]))); done
read -r lo hi < <(printf '%s\n' "${gaps[@]:-0}" | sort -n | sed -n '1p;$p' | tr '\n' ' ') || true
if ((${#rows[@]} >= 19 && hi <= lo + 1)); then
  ok "the history column shows one roll per line (${#rows[@]} rows, ${lo}-${hi} px apart)"
else
  fail "history column rows at ${rows[*]} (gaps ${lo}-${hi} px): rolls do not take a line each"
fi
expect_eq "$(copy_raw "$W" $COLUMN_AT | head -3 | tr '\n' ' ')" "33 25 17 " "the column lists the newest roll first"
kill $ZP; wait $ZP 2>/dev/null || true
cleanup; _pids=()

# --- no GLX: results, saving, the panel and the arrows still work
start_x -extension GLX
: >"$app/zuno.val"
launch
shot "$W" "$app/nogl.png"
expect_eq "$(pixel "$app/nogl.png" 5 5)" "000000" "without GLX the chart area is painted"
light=$("$CONVERT" "$app/nogl.png" -crop 250x200+0+0 +repage -colorspace gray -threshold 50% \
        -format '%[fx:int(mean*w*h)]' info:)
# A line of text on the dark box: some light pixels, far fewer than the area's 50,000.
((light > 30 && light < 5000)) && ok "without GLX the chart area shows a message ($light light pixels)" \
  || fail "without GLX the chart area holds no message ($light light pixels)"

for n in $(seq 24); do result "$W" "$n"; done
file_size() { stat -c %s "$app/zuno.val"; }
expect_soon "without GLX the results are saved" 24 file_size
panel=$(copy_raw "$W" 100 300 | sed -n 1p)
[[ "$panel" == "37 Bets"* ]] && ok "without GLX the panel shows the bets" || fail "panel: '$panel'"
click "$W" $UP_AT
panel=$(copy_raw "$W" 100 300 | sed -n 1p)
[[ "$panel" =~ ^1[0-9]\ Bets ]] && ok "without GLX the up arrow narrows the bets" || fail "after the up arrow: '$panel'"
kill -0 $ZP 2>/dev/null && ok "without GLX the program keeps running" || fail "the program ended"

finish
