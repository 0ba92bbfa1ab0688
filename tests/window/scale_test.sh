#!/usr/bin/env bash
# The window at the desktop's scale, as a player sees it: twice the size with
# text drawn at twice the size (not enlarged pixels), the scale keys, the same
# pixels back at 1, and the window's place kept across restarts, pulled back
# onto a smaller screen, and a malformed settings file.
# Usage: scale_test.sh ZUNO
source "$(dirname "$0")/lib.sh"
ZUNO=$1

start_x
app=$(program_copy "$ZUNO")
# 30 results: the column is full, and the middle key charts a split.
printf '\x0f\x22\x08\x17\x1e\x04\x00\x1e\x10\x23\x0e\x0c\x1e\x22\x23\x1e\x19\x09\x0e\x09\x21\x18\x00\x04\x0a\x02\x13\x01\x11\x1e' \
  >"$app/zuno.val"
settings=$XDG_STATE_HOME/zuno/window
shots=$(mktemp -d); on_exit 'rm -rf "$shots"'

# The desktop's scale as GNOME, KDE and Xfce give it to X11 programs.
set_dpi() { xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$1")"; }
no_dpi() { xprop -root -remove RESOURCE_MANAGER; }

# launch [VAR=VALUE...]: the program in its folder, its window in W.
launch() {
  (cd "$app" && exec env "$@" ./zuno) & ZP=$!
  track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "window did not appear"; finish; }
  # The pointer away from the window: no crosshair, no tooltip.
  xdotool mousemove 0 0 >/dev/null
}
quit() {
  escape "$W"
  wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
}

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print x, y, w, h}'
}
size_of() { geometry "$1" | cut -d' ' -f3-; }
# The least and the most size the window manager may give: equal for a fixed size.
size_hints() {
  xprop -id "$1" WM_NORMAL_HINTS | awk '/minimum size/{a=$(NF-2) "x" $NF} /maximum size/{b=$(NF-2) "x" $NF} END{print a, b}'
}
# kept KEY: the settings file's line of that key, if any.
kept() { grep "^$1 " "$settings" 2>/dev/null || true; }
icon_size() { xprop -id "$1" -f _NET_WM_ICON 32c ' $0 $1' _NET_WM_ICON | cut -d' ' -f2-; }

# steady_shot WIN FILE: a screenshot once two in a row agree (the window painted).
steady_shot() {
  local end=$((SECONDS + DEADLINE))
  shot "$1" "$2.prev"
  while :; do
    shot "$1" "$2"
    [[ "$(differing "$2" "$2.prev")" == 0 ]] && return 0
    ((SECONDS >= end)) && return 1
    mv "$2" "$2.prev"; sleep 0.1
  done
}
# differing A B: how many pixels differ (everything when the sizes differ).
differing() { "${CONVERT%convert}compare" -metric AE "$1" "$2" null: 2>&1 || true; }
# chart_drawn WIN: "yes" once the chart's GL window has drawn (its black
# background), which may come after the rest of the window stands still.
chart_drawn() {
  shot "$1" "$shots/chart.png" &&
    "$CONVERT" "$shots/chart.png" -crop 250x200+0+0 +repage -format '%c' histogram:info:- |
    awk '/#000000/ { if ($1 + 0 > 40000) { print "yes"; exit } }'
}
# differs_from WIN FILE: how many pixels of the window differ from FILE now.
differs_from() { shot "$1" "$shots/now.png" && differing "$shots/now.png" "$2"; }

# ink FILE GEOMETRY: the width and height of the dark pixels' box in a region.
ink() { "$CONVERT" "$1" -crop "$2" +repage -threshold 50% -negate -trim -format '%w %h' info:; }
# steepness FILE GEOMETRY: of the edges between neighbours along the rows of a
# region (a step of 40 or more of 255 in grey), the share in thousandths that
# are steep (160 or more). Text drawn at its size is as steep at any size; an
# enlargement smooths its edges over two pixels.
steepness() {
  "$CONVERT" "$1" -crop "$2" +repage -colorspace gray -depth 8 -compress none pgm:- | awk '
    NR == 1 || NR == 3 { next } NR == 2 { w = $1; next }
    { for (i = 1; i <= NF; i++) { v = $i
        if (n % w) { d = v > prev ? v - prev : prev - v; if (d >= 40) e++; if (d >= 160) s++ }
        prev = v; n++ } }
    END { print e ? int(s * 1000 / e) : 0 }'
}
# pixel_doubled FILE GEOMETRY: how many pixels differ from the region shrunk to
# half by sampling and doubled again; none for a 2x nearest-neighbour enlargement.
pixel_doubled() {
  "$CONVERT" "$1" -crop "$2" +repage "$shots/region.png"
  "$CONVERT" "$shots/region.png" -sample 50% -sample 200% "$shots/doubled.png"
  differing "$shots/region.png" "$shots/doubled.png"
}
# The panel's text at 1 and at 2.
PANEL1=276x100+2+222; PANEL2=552x200+4+444

# --- a first start at 1: 420 x 409, its settings written when it closes
launch
expect_eq "$(size_of "$W") $(size_hints "$W")" "420 409 420x409 420x409" "at 1 the window is fixed at 420 x 409"
expect_eq "$(icon_size "$W")" "32 32" "at 1 the icon is 32 x 32"
expect_soon "at 1 the chart is drawn" yes chart_drawn "$W"
steady_shot "$W" "$shots/one.png" || fail "the window at 1 never stood still"
first=$(geometry "$W" | cut -d' ' -f1-2)
quit
expect_eq "$(grep -v '^#' "$settings" 2>/dev/null)" "position ${first}" "closing keeps where the window was, and no scale chosen"

# --- a desktop at 2x
set_dpi 192
launch
expect_eq "$(size_of "$W") $(size_hints "$W")" "840 818 840x818 840x818" "at Xft.dpi 192 the window is 840 x 818, still fixed"
expect_eq "$(icon_size "$W")" "64 64" "at 2 the icon is 64 x 64"
steady_shot "$W" "$shots/two.png" || fail "the window at 2 never stood still"
read -r w1 h1 <<<"$(ink "$shots/one.png" "$PANEL1")"
read -r w2 h2 <<<"$(ink "$shots/two.png" "$PANEL2")"
((w2 * 10 >= w1 * 19 && w2 * 10 <= w1 * 21 && h2 * 10 >= h1 * 19 && h2 * 10 <= h1 * 21)) &&
  ok "the panel's text is twice as wide and high (${w1}x${h1} -> ${w2}x${h2})" ||
  fail "the panel's text is ${w1}x${h1} at 1 and ${w2}x${h2} at 2"
steep1=$(steepness "$shots/one.png" "$PANEL1"); steep2=$(steepness "$shots/two.png" "$PANEL2")
((steep1 > 100 && steep2 * 10 >= steep1 * 8)) && ok "its edges are as steep as at 1 ($steep2 against $steep1)" ||
  fail "its edges are less steep than at 1: $steep2 against $steep1"
"$CONVERT" "$shots/one.png" -crop "$PANEL1" +repage -resize 200% "$shots/blurred.png"
blurred=$(steepness "$shots/blurred.png" 552x200+0+0)
((blurred * 10 < steep1 * 5)) && ok "an enlargement of 1 would not pass for sharp ($blurred)" ||
  fail "the steepness does not tell an enlargement apart ($blurred against $steep1)"
doubled=$(pixel_doubled "$shots/two.png" "$PANEL2")
((doubled > 2000)) && ok "the text is drawn at its size, not as doubled pixels ($doubled pixels differ)" ||
  fail "the text at 2 is a pixel doubling of itself: only $doubled pixels differ"

# --- Ctrl+minus down to 1: the pixels of a fresh start at 1
for _ in 1 2 3 4; do xdotool key --window "$W" ctrl+minus; done
expect_soon "four Ctrl+minus make it 420 x 409" "420 409 420x409 420x409" eval 'echo "$(size_of "$W") $(size_hints "$W")"'
expect_soon "with every pixel of a fresh start at 1" 0 differs_from "$W" "$shots/one.png"
expect_eq "$(icon_size "$W")" "32 32" "and the icon is 32 x 32 again"
expect_eq "$(kept scale)" "scale 1" "the scale chosen is kept at once"
quit

# --- the player's choice over the desktop's; the keys; ZUNO_SCALE over both
launch
expect_eq "$(size_of "$W")" "420 409" "a restart keeps the scale chosen, not the desktop's"
xdotool key --window "$W" ctrl+plus
expect_soon "Ctrl+plus: 1.25" "525 511" size_of "$W"
xdotool key --window "$W" ctrl+equal
expect_soon "Ctrl+equal: 1.5" "630 614" size_of "$W"
xdotool key --window "$W" ctrl+KP_Add
expect_soon "Ctrl+keypad plus: 1.75" "735 716" size_of "$W"
xdotool key --window "$W" ctrl+KP_Subtract
expect_soon "Ctrl+keypad minus: 1.5" "630 614" size_of "$W"
xdotool key --window "$W" ctrl+0
expect_soon "Ctrl+0: back to the desktop's 2" "840 818" size_of "$W"
expect_soon "and the choice is forgotten" "" kept scale
quit
launch ZUNO_SCALE=1.5
expect_eq "$(size_of "$W")" "630 614" "ZUNO_SCALE=1.5 comes before the desktop"
quit
printf 'scale 3\n' >"$settings"
launch ZUNO_SCALE=1.3
expect_eq "$(size_of "$W")" "525 511" "ZUNO_SCALE comes before the player's choice, rounded to a quarter"
quit

# --- the chart at 2: its viewport is the whole 500 x 400, its lines 2 pixels wide
rm -f "$settings"
# last_close FILE GEOMETRY: the height of the chart's last-close line (its
# colour alone), "none" when no such line is drawn.
last_close() {
  local w h
  read -r w h <<<"$("$CONVERT" "$1" -crop "$2" +repage -fill black +opaque '#1a4c1a' -trim -format '%w %h' info: 2>/dev/null)"
  ((w > 10)) && echo "$h" || echo none
}
lit_height() { "$CONVERT" "$1" -crop "$2" +repage -threshold 1% -trim -format '%h' info: 2>/dev/null; }
for s in 1 2; do
  launch ZUNO_SCALE=$s
  xdotool key --window "$W" m
  chart=$((250 * s))x$((200 * s))+0+0
  charted() { shot "$W" "$shots/chart.png" && last_close "$shots/chart.png" "$chart"; }
  expect_soon "at $s the chart's last-close line is $s px high" "$s" charted
  h=$(lit_height "$shots/chart.png" "$chart")
  ((h > 150 * s && h <= 200 * s)) && ok "at $s the candles fill the chart's height ($h)" || fail "at $s the lit chart is $h high"
  quit
done

# --- a tooltip and Help at 2
set_dpi 192
launch
# A tooltip's one line of text at 28 pixels (14 at 1) and its margins.
# (the tooltip is a top-level window of its own, made when first shown)
top_levels() { xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}' | sort; }
before=$(top_levels)
tip_height() {
  local id
  for id in $(comm -13 <(echo "$before") <(top_levels)); do
    xwininfo -id "$id" | grep -q IsViewable && { size_of "$id" | cut -d' ' -f2; return; }
  done
  echo none
}
xdotool mousemove --window "$W" 644 798
tip_shown() { [[ "$(tip_height)" != none ]]; }
wait_for tip_shown || fail "no tooltip over Help"
h=$(tip_height)
((h >= 34 && h <= 50)) && ok "Help's tooltip is one line of text at 2 ($h pixels high)" || fail "Help's tooltip is $h pixels high"
click "$W" 644 798
help_at_2() {
  local id
  for id in $(xdotool search --onlyvisible --pid $ZP 2>/dev/null || true); do
    [[ "$(size_of "$id")" == "900 400" ]] && { echo yes; return; }
  done
  return 0
}
expect_soon "Help opens at 900 x 400" yes help_at_2
xdotool key Escape
expect_soon "Escape closes it" "" help_at_2
quit
no_dpi

# --- the place kept: after a move (without closing) and across a restart
rm -f "$settings"
launch
xdotool windowmove "$W" 300 200
expect_soon "a move is kept once the window stays put" "position 300 200" kept position
quit
launch
expect_eq "$(geometry "$W")" "300 200 420 409" "a restart opens where the window was left"
quit

# --- a smaller screen (a monitor gone): pulled back inside it
SCREEN_SIZE=640x480 start_x
launch
read -r x y w h <<<"$(geometry "$W")"
((x >= 0 && y >= 0 && x + w <= 640 && y + h <= 480 && x < 300)) &&
  ok "on a 640 x 480 screen the window is pulled inside ($x, $y)" || fail "on a 640 x 480 screen the window is at $x $y $w $h"
# At 1.25 it would be 511 high, more than the screen: Ctrl+plus leaves it as it is.
before=$(geometry "$W")
xdotool key --window "$W" ctrl+plus
settled "$W"
expect_eq "$(geometry "$W")" "$before" "Ctrl+plus does not grow it past the screen"
quit

# --- weston's XWayland (a Wayland desktop): no work area, and no word of the
# frame its window manager draws until it has drawn it. ZUNO_SCALE=2 on its
# 1024 x 540 screen: 1.25 would put the bottom row under the screen's edge
# once the title bar is above it.
if command -v weston >/dev/null && [[ -x /usr/bin/Xwayland ]]; then
  run=$(mktemp -d); on_exit 'rm -rf "$run"' # 0700, as XDG_RUNTIME_DIR must be
  XDG_RUNTIME_DIR=$run weston --backend=x11-backend.so --xwayland --socket=zuno-test --width=1024 --height=540 \
    --scale=2 --use-pixman --log="$run/log" >/dev/null 2>&1 &
  track $!
  xwayland() { grep -o 'xserver listening on display :[0-9]*' "$run/log" | tail -1 | cut -d' ' -f5; }
  if wait_for xwayland; then
    host=$DISPLAY; DISPLAY=$(xwayland)
    rm -f "$settings"
    launch ZUNO_SCALE=2
    expect_eq "$(xprop -root _NET_WORKAREA 2>&1)" "_NET_WORKAREA:  not found." "weston's XWayland publishes no work area"
    read -r x y w h <<<"$(geometry "$W")"
    ((x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 540)) &&
      ok "ZUNO_SCALE=2: the window is within weston's 1024 x 540 screen ($x, $y, $w x $h)" ||
      fail "ZUNO_SCALE=2: the window is at $x $y $w $h on weston's 1024 x 540 screen"
    expect_eq "$w $h" "420 409" "at 1, the largest quarter that fits below the title bar"
    kill -TERM $ZP; st=0; wait_exit $ZP || st=$?
    expect_eq "$st" 143 "SIGTERM ends it under weston"
    DISPLAY=$host
  else
    fail "weston did not start its XWayland: $(tail -3 "$run/log")"
  fi
else
  echo "skip - weston and Xwayland are not installed"
fi

# --- a malformed settings file: the defaults (a first start's place, the desktop's scale)
for bad in 'position 300 200\nscale banana\n' 'position 300\n' '\x00\x01\x02garbage'; do
  printf "$bad" >"$settings"
  launch
  expect_eq "$(geometry "$W")" "$first 420 409" "a settings file of '$bad' gives a first start's place"
  quit
  expect_eq "$(kept position)" "position $first" "and is written anew on closing"
done

finish
