#!/usr/bin/env bash
# The keyboard in the built program: typed results, Space and Backspace, undo
# and redo (also of a clear after a restart), the clipboard both ways, the
# arrow keys, drops of text and of a file, and Tip when the opener finds no
# browser.
# Usage: keys_test.sh ZUNO DONATE_URL DND_SOURCE
source "$(dirname "$0")/lib.sh"
ZUNO=$1
URL=$2
DND=$3

start_x
start_wm
app=$(mktemp -d); bin=$(mktemp -d)
on_exit 'rm -rf "$app" "$bin"'
cp "$ZUNO" "$app/zuno"
# A stand-in opener, first in PATH, that finds no browser, as xdg-open then does.
printf '#!/bin/sh\nexit 3\n' >"$bin/xdg-open"
chmod +x "$bin/xdg-open"

launch() {
  (cd "$app" && PATH="$bin:$PATH" exec ./zuno) & ZP=$!
  track $ZP
  W=$(find_window "$TITLE") || { fail "window did not appear"; finish; exit 1; }
  settled "$W"
}
quit() { escape "$W"; wait_exit $ZP; }
keys() { xdotool key --window "$W" "$@" || fail "xdotool key $*"; }
put_clipboard() { set_clipboard "$1" || fail "xclip could not take the clipboard"; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
# as_lines BYTES: the results as decimal text, one a line.
as_lines() { local b; for b in $1; do echo $((16#$b)); done; }
# bets: the bet count the panel starts with; fewer_than N: "yes" once it is below N.
bets() { panel_text "$W" | grep -oE '(^| )[0-9]+ Bets' | head -1 | tr -dc 0-9; }
fewer_than() { local n; n=$(bets); [[ -n "$n" ]] && ((n < $1)) && echo yes; }
red_pixels() {
  shot "$W" "$app/shot.png"
  "$CONVERT" "$app/shot.png" -crop "$PANEL_TOP" +repage txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $2 > 180 && $3 < 80 && $4 < 80 { n++ } END { print n + 0 }'
}

: >"$app/zuno.val"
launch

# --- typed results reach the program (their rules are the session's unit
# tests): keys, and the bytes they append. The keypad's KP_Insert ... KP_Prior
# are its digits with NumLock off, as xdotool sends them.
cases=(
  "0|00"                  "3 6|24"                "1 Return|01"
  "2 KP_Enter|02"         "3 7|03 07"             "KP_3 KP_4|22"
  "1 BackSpace 4|04"
  "KP_Home KP_Begin KP_Left KP_Right KP_Up KP_Insert|07 05 04 06 08 00"
  "KP_End KP_Prior|13"    "KP_Next KP_Down|20"    "KP_Down KP_Enter|02"
)
want=""
for c in "${cases[@]}"; do
  want="${want:+$want }${c#*|}"
  keys ${c%%|*}
  expect_file "typed '${c%%|*}' appends ${c#*|}" "$want"
done

# A point of the button of 3 clear of its label.
WAITING_PX="$((GRID_X + 2 * CELL + 7)) $((CELL + 20))"
# --- a waiting digit shows: its button in the pressed colour. The shot may come
# after the pause has entered the digit; "3 Backspace" changes nothing either
# way, so it is tried again then.
shown=""
for try in 1 2 3; do
  keys 3
  shot "$W" "$app/waiting.png"
  keys BackSpace
  [[ "$(pixel "$app/waiting.png" $WAITING_PX)" == ffd666 ]] && { shown=yes; break; }
done
expect_eq "$shown" yes "a typed 3 waiting for its second digit shows its button pressed"
settled "$W"
shot "$W" "$app/idle.png"
expect_eq "$(pixel "$app/idle.png" $WAITING_PX)" c0c0c0 "no longer once Backspace dropped it"
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "3 then Backspace enters nothing"

# --- no key repeats a click; Backspace with nothing waiting is del.
result "$W" 30
want="$want 1e"
expect_file "a click on 30" "$want"
keys space Return space
settled "$W"
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "Space and Return after a click enter nothing"
keys BackSpace
want=${want% 1e}
expect_file "Backspace with no digit waiting drops the newest result" "$want"

# --- undo and redo over a result, del., clear and a paste
base=$want
keys 5;                expect_file "a typed result" "$base 05"
keys ctrl+z;           expect_file "Ctrl+Z takes it back" "$base"
keys ctrl+shift+z;     expect_file "Ctrl+Shift+Z puts it again" "$base 05"
click "$W" $DEL_AT;    expect_file "del." "$base"
keys ctrl+z;           expect_file "Ctrl+Z undoes del." "$base 05"
keys ctrl+y;           expect_file "Ctrl+Y redoes del." "$base"
click "$W" $CLEAR_AT;  expect_file "clear" ""
expect_eq "$(hexbytes "$app/zuno.val.cleared")" "$base" "clear keeps what it removed in zuno.val.cleared"
keys ctrl+z;           expect_file "Ctrl+Z undoes clear" "$base"
keys ctrl+y;           expect_file "Ctrl+Y redoes clear" ""
keys ctrl+z;           expect_file "and Ctrl+Z undoes it again" "$base"
put_clipboard $'1, 2;3\t36\n'
keys ctrl+v;           expect_file "Ctrl+V appends the clipboard's results" "$base 01 02 03 24"
keys ctrl+z;           expect_file "Ctrl+Z takes the whole paste back" "$base"
keys ctrl+y;           expect_file "Ctrl+Y pastes it again" "$base 01 02 03 24"
want="$base 01 02 03 24"
said='Redone: paste of 4 results'
expect_soon "the panel's first line says what Ctrl+Y did" "$said" panel_head ${#said}

# --- copy; a bad paste; a pasted file
click "$W" $PANEL_AT # a click in the panel ends its selection (the copies above left one)
keys ctrl+c
expect_soon "Ctrl+C copies the history, one result a line, oldest first" "$(as_lines "$want")" clipboard
[[ "$(panel_text "$W")" == "$said Be wise"* ]] && ok "selected panel text is still what Ctrl+C copies" \
  || fail "panel text: '$(panel_text "$W")'"
put_clipboard $'4 5\nabc 6\n'
keys ctrl+v
why='Not pasted: "abc" (item 3, line 2) is not a result 0..36'
expect_soon "a bad paste says why on the panel's first line" "$why" panel_head ${#why}
expect_eq "$(hexbytes "$app/zuno.val")" "$want" "a bad paste appends nothing"
(( $(red_pixels) > 20 )) && ok "in red" || fail "no red line above the panel"
printf '8\n9\n' >"$app/results.txt"
put_clipboard "file://$app/results.txt"
keys ctrl+v
want="$want 08 09"
expect_file "a pasted file's results are appended" "$want"
[[ "$(panel_text "$W")" != *"Not pasted"* ]] && ok "the red line goes at the next change" || fail "it stays"
"$DND" "$W" 100 100 text/uri-list "file://$app/results.txt" || fail "the window refused a dropped file"
want="$want 08 09"
expect_file "a dropped file is pasted" "$want"
"$DND" "$W" $COLUMN_AT text/plain "10;11" || fail "the window refused dropped text"
want="$want 0a 0b"
expect_file "dropped text is pasted" "$want"
keys ctrl+z
want=${want% 0a 0b}
expect_file "a drop is one undo step" "$want"
# A long drop comes in parts (INCR): it is pasted whole, every time.
seq 0 3333332 | awk '{ print $1 % 37 }' >"$app/big.txt" # 9 MB of text
before=$(stat -c %s "$app/zuno.val")
size() { stat -c %s "$app/zuno.val"; }
for i in 1 2 3; do
  "$DND" "$W" 100 100 text/plain "@$app/big.txt" || fail "the window refused a long drop"
  expect_soon "a drop of 9 MB in parts is pasted whole ($i)" $((before + 3333333)) size
  keys ctrl+z
  expect_file "and undone as one step ($i)" "$want"
done

# --- the arrow keys, and the keypad's keys for the three buttons, once a split is shown
# arrow_keys UP DOWN NAME: UP keeps the charted side of all 37, then DOWN the other one.
arrow_keys() {
  expect_soon "a split is shown for all 37 numbers" 37 bets
  keys "$1"
  expect_soon "$3 $1 keeps the charted side, as the up arrow" yes fewer_than 37
  local up; up=$(bets)
  keys "$2"
  expect_soon "then $2 keeps the other side, as the down arrow" yes fewer_than "$up"
  expect_eq "$(hexbytes "$app/zuno.val")" "$want" "the $3 keys change no result"
}
arrow_keys Up Down arrow
keys KP_Up # with NumLock off the keypad's 8, not the up arrow: a new result, all 37 numbers again
want="$want 08"
expect_file "KP_Up enters 8 while a split is shown" "$want"
expect_soon "and the bets start again from all 37" 37 bets
# chart_and_labels: what the chart and the arrows show, as one checksum.
chart_and_labels() { shot "$W" "$app/split.png" && "$CONVERT" "$app/split.png" -crop "$CHART_BOX" +repage rgb:- | md5sum; }
# another_split KEY: KEY shows another split (one may chart like the last: a few tries).
another_split() {
  local before changed= _
  before=$(chart_and_labels)
  for _ in 1 2 3; do
    keys "$1"
    settled "$W"
    [[ "$(chart_and_labels)" != "$before" ]] && { changed=yes; break; }
  done
  expect_eq "$changed" yes "$1 shows another split"
}
another_split m
another_split KP_Add
arrow_keys KP_Divide KP_Multiply keypad
# Each result now starts a search that holds the program up to 0.8 s: the keys
# typed meanwhile wait in the queue, and still give their results in order.
keys 5 1 2 3 7
want="$want 05 0c 03 07"
expect_file "keys typed during searches give 5, 12, 3, 7" "$want"

# --- a clear undone after a restart, once
click "$W" $CLEAR_AT; expect_file "clear" ""
keys 7;               expect_file "a result after the clear" "07"
st=0; quit || st=$?; expect_eq "$st" 0 "Escape still ends the program"
launch
keys ctrl+z
expect_file "after a restart Ctrl+Z puts the cleared results back in front" "$want 07"
quit || true; launch
keys ctrl+z
settled "$W"
expect_eq "$(hexbytes "$app/zuno.val")" "$want 07" "once put back they are not offered again"

# --- a long paste, which comes in parts (INCR) from an owner that gives no size
seq 0 999999 | awk '{ print $1 % 37 }' >"$app/long.txt"
xclip -i -selection clipboard <"$app/long.txt" || fail "xclip could not take the clipboard"
before=$(stat -c %s "$app/zuno.val")
keys ctrl+v
size() { stat -c %s "$app/zuno.val"; }
expect_soon "a million results paste in one change" $((before + 1000000)) size
expect_eq "$(tail -c 3 "$app/zuno.val" | od -An -tu1 | tr -s ' ' | sed 's/^ //')" "$(tail -3 "$app/long.txt" | tr '\n' ' ' | sed 's/ $//')" \
  "they end with the text's last results"

# --- a copy longer than one X request is refused, and the program goes on
st=0; quit || st=$?; expect_eq "$st" 0 "Escape ends the program before a long history"
head -c 6000000 /dev/zero | tr '\0' '\021' >"$app/zuno.val" # 6 M results of 17: 18 MB of text
launch
click "$W" $PANEL_AT # ends the selection the settling copies left in the panel
keys ctrl+c
why='Not copied: the history is 18 MB of text, more than the clipboard takes'
expect_soon "a copy the clipboard cannot take is refused, saying why" "$why" panel_head ${#why}
kill -0 "$ZP" && ok "and the program goes on" || fail "the program ended on a long copy"

# --- Tip when the opener exits with status 3: the address to copy
click "$W" $TIP_AT
message() {
  xdotool search --onlyvisible --pid $ZP 2>/dev/null | while read -r id; do
    [[ "$(xwininfo -id "$id" | awk '/Width/{print $2}')" == 450 ]] && echo "$id"; done | head -1
}
shown() { [[ -n "$(message)" ]]; }
if wait_for shown; then
  M=$(message)
  [[ "$(copy_view "$M" 100 50)" == *"$URL"* ]] && ok "a failing opener shows the address to copy" \
    || fail "the message does not hold the address"
else
  fail "a failing opener showed nothing"
fi

finish
