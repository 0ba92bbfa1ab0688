#!/usr/bin/env bash
# The window on a bare desktop: Tip with no opener shows the address, the history
# column keeps one roll per line, and without GLX the program still takes results
# and says in the chart area why there is no chart.
# Usage: desktop_test.sh ZUNO DONATE_URL
source "$(dirname "$0")/lib.sh"
ZUNO=$1
URL=$2
TITLE='^Zuno 14\.3$'

app=$(mktemp -d); nobin=$(mktemp -d)
trap 'cleanup; rm -rf "$app" "$nobin"' EXIT
cp "$ZUNO" "$app/zuno"

launch() {
  # No opener and no browser in PATH.
  (cd "$app" && PATH="$nobin" exec "$app/zuno" 2>"$app/stderr") & ZP=$!
  track $ZP
  W=$(find_window "$TITLE") || { fail "window did not appear: $(cat "$app/stderr")"; finish; exit 1; }
  settle 0.5
}

# copy_text WIN X Y: the text of the widget at (X, Y), selected whole and copied.
copy_text() {
  xdotool mousemove --window "$1" "$2" "$3" key --window "$1" ctrl+a ctrl+c; settle 0.2
  xclip -o -selection clipboard 2>/dev/null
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

click "$W" 387 399; settle 1
M=$(xdotool search --onlyvisible --pid $ZP | grep -vx "$W" | while read -r id; do
      [[ "$(xwininfo -id "$id" | awk '/Width/{print $2}')" == 450 ]] && echo "$id"; done | head -1)
if [[ -n "$M" ]]; then
  copied=$(copy_text "$M" 100 50)
  [[ "$copied" == *"$URL"* ]] && ok "Tip with no opener shows the address as selectable text" \
    || fail "Tip's message does not hold the address: '$copied'"
  click "$M" 420 190; settle   # its Close button
else
  fail "Tip with no opener showed nothing"
fi

shot "$W" "$app/column.png"
# The column's text area: inside its frame at x = 380 and left of its scrollbar.
mapfile -t rows < <(text_rows "$app/column.png" 383 18 26 354)
gaps=()
for ((i = 1; i < ${#rows[@]}; ++i)); do gaps+=($((rows[i] - rows[i - 1]))); done
read -r lo hi < <(printf '%s\n' "${gaps[@]:-0}" | sort -n | sed -n '1p;$p' | tr '\n' ' ')
if ((${#rows[@]} >= 19 && hi <= lo + 1)); then
  ok "the history column shows one roll per line (${#rows[@]} rows, ${lo}-${hi} px apart)"
else
  fail "history column rows at ${rows[*]} (gaps ${lo}-${hi} px): rolls do not take a line each"
fi
expect_eq "$(copy_text "$W" 400 200 | head -3 | tr '\n' ' ')" "33 25 17 " "the column lists the newest roll first"
kill $ZP; wait $ZP 2>/dev/null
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

for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24; do
  click "$W" $((290 + (n - 1) % 3 * 30 + 15)) $((30 + (n - 1) / 3 * 30 + 15)); settle 0.1
done
settle 1
expect_eq "$(stat -c %s "$app/zuno.val")" 24 "without GLX the results are saved"
panel=$(copy_text "$W" 100 300 | head -1)
[[ "$panel" == "37 Bets"* ]] && ok "without GLX the panel shows the bets" || fail "panel: '$panel'"
click "$W" 265 40; settle 1
panel=$(copy_text "$W" 100 300 | head -1)
[[ "$panel" =~ ^1[0-9]\ Bets ]] && ok "without GLX the up arrow narrows the bets" || fail "after the up arrow: '$panel'"
kill -0 $ZP 2>/dev/null && ok "without GLX the program keeps running" || fail "the program ended"

finish
