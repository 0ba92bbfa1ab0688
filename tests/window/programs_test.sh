#!/usr/bin/env bash
# The window beside the programs players use: drags from a GTK 3 source (which
# grabs the pointer, as file managers and editors do) onto every part of the
# window, PCManFM's copied file pasted, clipboard owners that send slowly or
# stop (the window repaints meanwhile, Escape cancels), and a screen smaller
# than the window at its scale (under openbox, whose panels-free work area is
# the screen).
# Usage: programs_test.sh ZUNO SLOW_CLIPBOARD
source "$(dirname "$0")/lib.sh"
ZUNO=$1
SLOW=$2
PYTHON=/usr/bin/python3 # the one with python3-gi, whatever python3 is first in PATH
GTK_SOURCE=$(dirname "$0")/gtkDragSource.py

app=$(program_copy "$ZUNO")
files=$(mktemp -d -p "$_scratch")
printf '5\n7\n' >"$files/two.txt"
launch() {
  "$app/zuno" & ZP=$!
  track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "window did not appear"; finish; }
  settled "$W"
}
# differing A B: how many pixels differ (everything when the sizes differ).
differing() { "${CONVERT%convert}compare" -metric AE "$1" "$2" null: 2>&1 || true; }
# expect_line MESSAGE TEXT: the panel's text comes to start with TEXT.
expect_line() { expect_soon "$1" "$2" panel_head ${#2}; }

# --- drags from a GTK 3 source, onto a result button, the chart, the panel and the column
start_x
start_wm
launch
# drag_from SOURCE X Y: the pointer drags from the GTK source's button to (X, Y)
# of the window, as a player drags: press, a few moves, onto the target, release.
drag_from() {
  xdotool mousemove --window "$1" 30 20 sleep 0.2 mousedown 1 sleep 0.1 mousemove_relative 10 10 sleep 0.1 \
    mousemove_relative 10 10 sleep 0.1 mousemove --window "$W" "$2" "$3" sleep 0.2 mousemove_relative 1 1 \
    sleep 0.2 mouseup 1
}
# gtk_drag KIND VALUE X Y: a drag of VALUE from a GTK source, dropped at (X, Y) of the window.
gtk_drag() {
  local out; out=$(mktemp -p "$_scratch")
  "$PYTHON" "$GTK_SOURCE" "$1" "$2" >"$out" 2>/dev/null & local gp=$!
  track $gp
  local S; S=$(window_of $gp '^gtk drag source$') || { fail "no GTK drag source"; return; }
  drag_from "$S" "$3" "$4"
  wait_for grep -qx done "$out" || fail "the GTK drag did not end"
  kill $gp 2>/dev/null || true
  wait $gp 2>/dev/null || true
}
# Onto each part of the window, a file (5, 7) and text (10, 11); the result
# button under the drop is not pressed.
want=""
for place in "a result button:$(result_at 1)" "the chart:100 100" "the panel:$PANEL_AT" "the history column:$COLUMN_AT"; do
  gtk_drag uri "file://$files/two.txt" ${place#*:}
  want="${want:+$want }05 07"
  expect_file "a file dragged from a GTK source onto ${place%%:*} is pasted" "$want"
  gtk_drag text "10 11" ${place#*:}
  want="$want 0a 0b"
  expect_file "text dragged from a GTK source onto ${place%%:*} is pasted" "$want"
done
gtk_drag text "12" $COLUMN_AT
want="$want 0c"
expect_line "the panel says what the last drop brought" "Pasted: 1 result"
# A source that answers nothing for 8 s: given up after 5 (the window is
# live meanwhile: Escape cancels the next such drop, and the program goes on).
gtk_drag slow "13" 100 100
expect_line "a drop whose source answers nothing is given up: it stopped sending" \
  "Not pasted: the other program stopped sending"
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "nothing of it is appended"
out=$(mktemp -p "$_scratch")
"$PYTHON" "$GTK_SOURCE" slow 14 >"$out" 2>/dev/null & gp=$!
track $gp
S=$(window_of $gp '^gtk drag source$') || fail "no GTK drag source"
drag_from "$S" 100 100
wait_for grep -qx asked "$out" || fail "the drop did not ask the GTK source for its text"
escape "$W"
expect_line "Escape cancels a drop under way" "Not pasted: the drop was cancelled (Escape)"
kill -0 $ZP 2>/dev/null && ok "and does not end the program" || fail "Escape ended the program"
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "nothing of it is appended"
wait_for grep -qx done "$out" || fail "the GTK drag did not end"
kill $gp 2>/dev/null || true

# --- PCManFM: Ctrl+C on a file there, Ctrl+V here
mkdir "$files/one"
printf '20\n21\n22\n' >"$files/one/r.txt"
HOME=$files pcmanfm "$files/one" >/dev/null 2>&1 & PM=$!
track $PM
P=$(window_of $PM '^one$') || fail "PCManFM showed no window"
pcman_copied() { xclip -o -selection clipboard -t text/uri-list 2>/dev/null | tr -d '\0'; }
xdotool mousemove --window "$P" 300 150 click 1 key --window "$P" ctrl+a ctrl+c
pcman_has_file() { [[ "$(pcman_copied)" == "file://$files/one/r.txt" ]]; }
wait_for pcman_has_file || fail "PCManFM copied no file"
xdotool key --window "$W" ctrl+v
want="$want 14 15 16"
expect_file "PCManFM's copied file, pasted with Ctrl+V, adds its results" "$want"
expect_line "and the panel says so" "Pasted: 3 results"
kill $PM 2>/dev/null || true

# A long name that is not a file wraps inside the panel (no horizontal scroll
# bar takes the panel's lowest line, which stays the panel's white).
long="$files/$(printf 'folder-with-a-long-name/%.0s' 1 2 3)r.txt"
set_clipboard "file://$long" || fail "xclip could not take the clipboard"
xdotool key --window "$W" ctrl+v
why="Not pasted: ...${long: -60}: folder is missing"
expect_line "a file that is not there is named by its end" "$why"
shot "$W" "$files/long.png"
expect_eq "$(pixel "$files/long.png" 100 405)" ffffff "its line wraps inside the panel, with no scroll bar"
cleanup; _pids=()

# --- clipboard owners that send slowly, or stop; no window manager, so a window can cover this one
start_x
launch
rolls=$(hexbytes "$app/zuno.val")
# owner TEXT PARTS GAP_MS [STOP]: a slow owner holds the clipboard.
# taken: returns once the paste is over (the reader's window is gone), whole or not.
owner() {
  OWNER_SAYS=$(mktemp -p "$_scratch")
  "$SLOW" "$@" >"$OWNER_SAYS" & track $!
  wait_for grep -qx owner "$OWNER_SAYS" || fail "the slow owner did not take the clipboard"
}
taken() { wait_for grep -qx gone "$OWNER_SAYS" || fail "the paste never ended"; }
owner "1 2 3 4 5 6 7 8 " 4 300
xdotool key --window "$W" ctrl+v
want="${rolls:+$rolls }01 02 03 04 05 06 07 08"
expect_file "a slow owner that ends in time is pasted whole" "$want"
owner "1 2 3 4 5 6 7 8 " 8 2500
xdotool key --window "$W" ctrl+v
taken
expect_line "one that takes 20 s is given up: it took too long" \
  "Not pasted: the other program took too long (more than 5 s)"
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "nothing of it is appended"
owner "1 2 3 4 5 6 7 8 " 8 50 3
xdotool key --window "$W" ctrl+v
taken
expect_line "one that stops after 3 parts: it stopped sending" \
  "Not pasted: the other program stopped sending"
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "nothing of it is appended"

# While it waits the window repaints: a window over it, gone again, leaves
# nothing behind before the paste is over (the owner would take 20 s).
owner "1 2 3 4 5 6 7 8 " 8 2500
xdotool key --window "$W" ctrl+v
wait_for grep -qx asked "$OWNER_SAYS" || fail "the paste did not ask the owner"
"$PYTHON" -c '
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk
w = Gtk.Window(title="cover")
w.move(20, 240)
w.set_default_size(200, 120)
w.override_background_color(Gtk.StateFlags.NORMAL, Gdk.RGBA(1, 0, 0, 1))
w.show_all()
Gtk.main()' 2>/dev/null & CP=$!
track $CP
covered() { shot root "$files/root.png" && pixel "$files/root.png" 100 300; }
expect_soon "a window covers the panel" ff0000 covered
kill $CP; wait $CP 2>/dev/null || true
panel_pixel() { shot "$W" "$files/panel.png" && pixel "$files/panel.png" 100 300; }
expect_soon "the panel is painted again" ffffff panel_pixel
grep -qx gone "$OWNER_SAYS" && fail "only once the paste was over" || ok "while the paste still waits"
taken
# Escape while a paste waits cancels it, and the program goes on.
owner "1 2 3 4 5 6 7 8 " 8 2500
xdotool key --window "$W" ctrl+v
wait_for grep -qx asked "$OWNER_SAYS" || fail "the paste did not ask the owner"
escape "$W"
taken
expect_line "Escape cancels the paste" "Not pasted: the paste was cancelled (Escape)"
kill -0 $ZP 2>/dev/null && ok "and does not end the program" || fail "Escape ended the program"
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "nothing of it is appended"

# --- the arrows' tooltips name the numbers each keeps, renewed after every search
tips=$(program_copy "$ZUNO")
printf '\x0f\x22\x08\x17\x1e\x04\x00\x1e\x10\x23\x0e\x0c\x1e\x22\x23\x1e\x19\x09\x0e\x09\x21\x18\x00\x04\x0a\x02\x13\x01\x11\x1e' \
  >"$tips/zuno.val"
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
app=$tips
launch
top_levels() { xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}' | sort; }
others=$(top_levels)
# tip_shown: the id of the tooltip window while one shows.
tip_shown() {
  local id
  for id in $(comm -13 <(echo "$others") <(top_levels)); do
    xwininfo -id "$id" | grep -q IsViewable && { echo "$id"; return 0; }
  done
  return 1
}
no_tip() { ! tip_shown; }
# tip_shot X Y FILE: the tooltip shown with the pointer at (X, Y), as a
# picture: the pointer first on a gap between widgets, where none shows.
tip_shot() {
  xdotool mousemove --window "$W" 100 210
  wait_for no_tip || return 1
  xdotool mousemove --window "$W" "$1" "$2"
  wait_for tip_shown || return 1
  local id; id=$(tip_shown)
  shot "$id" "$3.prev"
  local end=$((SECONDS + DEADLINE))
  while shot "$id" "$3" && [[ "$(differing "$3" "$3.prev")" != 0 ]]; do
    ((SECONDS >= end)) && return 1
    mv "$3" "$3.prev"; sleep 0.1
  done
}
height_of() { "$CONVERT" "$1" -format '%h' info:; }
tip_shot $UP_AT "$files/up0.png" || fail "no tooltip over the up arrow"
xdotool key --window "$W" m
settled "$W"
tip_shot $UP_AT "$files/up1.png" || fail "no tooltip over the up arrow"
(($(height_of "$files/up1.png") > $(height_of "$files/up0.png"))) &&
  ok "once a split is shown the up arrow's tooltip has more to say" || fail "the up arrow's tooltip says no more"
xdotool key --window "$W" m
settled "$W"
tip_shot $UP_AT "$files/up2.png" || fail "no tooltip over the up arrow"
[[ "$(differing "$files/up1.png" "$files/up2.png")" != 0 ]] &&
  ok "and says something else after another search" || fail "it stays as it was after another search"
cleanup; _pids=()

# --- an 800 x 600 screen under a window manager, at scale 2: the window with
# its frame fits (at 1.25: 1.5 would be 614 high), and Ctrl+plus stops there
screen=800x600
SCREEN_SIZE=$screen start_x
start_wm
settings=$XDG_STATE_HOME/zuno/window
rm -f "$settings"
launch_env() {
  env "$@" "$app/zuno" & ZP=$!
  track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "window did not appear"; finish; }
}
# framed WIN: the window's frame as left top right bottom on the screen.
framed() {
  local x y w h l r t b
  read -r x y w h <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print x, y, w, h}')"
  IFS=', ' read -r l r t b <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | cut -d= -f2)"
  echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
size_of() { xwininfo -id "$1" | awk '/Width/{w=$2} /Height/{h=$2} END{print w, h}'; }
on_screen() {
  local l t r b; read -r l t r b <<<"$(framed "$W")"
  ((l >= 0 && t >= 0 && r <= ${screen%x*} && b <= ${screen#*x})) && echo yes || echo "no: $l $t $r $b"
}
launch_env ZUNO_SCALE=2
expect_soon "at ZUNO_SCALE=2 the window is drawn at 1.25" "525 511" size_of "$W"
expect_soon "its frame, title bar included, is on the screen" yes on_screen
xdotool key --window "$W" ctrl+plus
settled "$W"
expect_eq "$(size_of "$W")" "525 511" "Ctrl+plus does not grow it past the screen"
xdotool key --window "$W" ctrl+minus
expect_soon "Ctrl+minus still shrinks it" "420 409" size_of "$W"
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
# The player's choice of 2, kept for a larger screen, opens at 1.25 here and stays on record.
printf 'scale 2\n' >"$settings"
launch_env
expect_soon "a chosen 2 opens at 1.25 on this screen" "525 511" size_of "$W"
expect_soon "on the screen" yes on_screen
xdotool key --window "$W" ctrl+plus
settled "$W"
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
expect_eq "$(grep '^scale' "$settings")" "scale 2" "the choice of 2 stays on record"
# The desktop's 1.5 (Xft.dpi 144) is drawn at 1.25 here too.
rm -f "$settings"
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t144\n')"
launch_env
expect_soon "the desktop's 1.5 opens at 1.25 on this screen" "525 511" size_of "$W"
expect_soon "on the screen" yes on_screen
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
xprop -root -remove RESOURCE_MANAGER
# Moved, closed and opened again, it is where it was left (not lower by its title bar).
launch_env
xdotool windowmove --sync "$W" 200 50
settled "$W"
placed=$(framed "$W")
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
launch_env
expect_soon "opened again, its frame is where it was left" "$placed" framed "$W"
escape "$W"; wait_exit $ZP >/dev/null || fail "the program did not end on Escape"
cleanup; _pids=()

# The frame counts: on 800 x 525, 1.25 (511 high) fits the screen but not with a title bar.
screen=800x525
SCREEN_SIZE=$screen start_x
start_wm
rm -f "$settings"
launch_env ZUNO_SCALE=1.25
expect_soon "with its frame the window does not fit at 1.25 on 800 x 525: it opens at 1" "420 409" size_of "$W"
expect_soon "on the screen" yes on_screen
cleanup; _pids=()

finish
