#!/usr/bin/env bash
# The state file where a desktop makes saving hard: a file this user cannot
# read, a program folder that cannot be written, a second copy of the program,
# a full disk. Permission cases run as an ordinary user.
source "$(dirname "$0")/lib.sh"
ZUNO=$1
TITLE='^Zuno 14\.3$'

start_x
openbox >/dev/null 2>&1 & track $!
tmp=$(mktemp -d); mnt=""
trap 'cleanup; [[ -n "$mnt" ]] && as_root umount "$mnt"; chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"

# launch DIR [as-user HOME]: starts DIR/zuno; sets ZP and W.
launch() {
  xdotool keyup Escape 2>/dev/null
  if [[ "${2:-}" == as-user ]]; then
    as_user "$3" "$1/zuno" & ZP=$!
  else
    "$1/zuno" & ZP=$!
  fi
  track $ZP
  W=$(xdotool search --sync --onlyvisible --pid $ZP --name "$TITLE" 2>/dev/null | head -1)
  [[ -n "$W" ]] || { fail "window did not appear"; finish; exit 1; }
  settle 0.5
}
quit() { xdotool key --window "$W" Escape; wait_exit $ZP >/dev/null; }

# result N: press the result button of number N (1..36).
result() {
  click "$W" $((290 + ($1 - 1) % 3 * 30 + 15)) $((30 + ($1 - 1) / 3 * 30 + 15)); settle 0.3
}
# panel: the status panel's rendered text, on one line.
panel() {
  xdotool mousemove --window "$W" 140 300 key --window "$W" ctrl+a ctrl+c; settle 0.2
  xclip -o -selection clipboard 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}
# red_pixels: how many strongly red pixels the panel's first line shows.
red_pixels() {
  shot "$W" "$tmp/shot.png"
  "$CONVERT" "$tmp/shot.png" -crop 280x22+0+220 +repage txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $2 > 180 && $3 < 80 && $4 < 80 { n++ } END { print n + 0 }'
}
newapp() { local d="$tmp/$1"; mkdir -p "$d"; cp "$ZUNO" "$d/zuno"; echo "$d"; }
newhome() { local d="$tmp/$1"; mkdir -p "$d"; give_to_user "$d"; echo "$d"; }

# --- a state file this user cannot read is kept aside whole, not replaced
app=$(newapp unreadable); home=$(newhome home1)
give_to_user "$app"
printf '\x01\x02\x03' >"$app/zuno.val"; chmod 000 "$app/zuno.val"
launch "$app" as-user "$home"
result 5
quit
chmod u+r "$app/zuno.val.unreadable" 2>/dev/null   # it stays ours, with its mode
expect_eq "$(hexbytes "$app/zuno.val.unreadable")" "01 02 03" "an unreadable state file survives a click, set aside whole"
expect_eq "$(hexbytes "$app/zuno.val")" "05" "saving goes on after it"

# --- a program folder that cannot be written: results go to the user's folder
app=$(newapp readonly); home=$(newhome home2)
printf '\x01\x02' >"$app/zuno.val"; chmod 555 "$app"
launch "$app" as-user "$home"
result 5
quit
launch "$app" as-user "$home"
result 7
quit
user_file="$home/.local/state/zuno/zuno.val"
expect_eq "$(hexbytes "$user_file" 2>/dev/null)" "01 02 05 07" "a read-only program folder keeps results across a restart in the user's folder"
expect_eq "$(hexbytes "$app/zuno.val")" "01 02" "the file beside the program is read, never written"
expect_eq "$(stat -c %a "$home/.local/state/zuno")" "700" "the user's state folder is private"

# --- a second copy on the same state file hands over to the first and leaves
app=$(newapp twice)
launch "$app"; first=$W; firstpid=$ZP
result 1
other=$(newapp other); launch "$other"; otherpid=$ZP   # another window takes the front
listing=$(cd "$app" && ls -la --time-style=full-iso | sort)
start=$(date +%s%N)
"$app/zuno" & second=$!; track $second
wait_exit $second; status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
expect_eq "$status" 0 "a second copy ends with status 0"
((elapsed < 1000)) && ok "it leaves within a second ($elapsed ms)" || fail "the second copy took $elapsed ms"
expect_eq "$(cd "$app" && ls -la --time-style=full-iso | sort)" "$listing" "it touches no file"
active=$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')
expect_eq "$((active))" "$((first))" "the running window is brought to the front"
kill $otherpid
W=$first; ZP=$firstpid
result 2
quit
expect_eq "$(hexbytes "$app/zuno.val")" "01 02" "the first copy loses nothing"

# --- a full disk: said in the panel, the old file kept whole, saved once there is room
mnt="$tmp/disk"; mkdir -p "$mnt"
size=$(( $(stat -c %s "$ZUNO") / 1024 + 256 ))k   # the program and a little room
if as_root mount -t tmpfs -o "size=$size,uid=$(id -u),gid=$(id -g)" tmpfs "$mnt"; then
  cp "$ZUNO" "$mnt/zuno"
  head -c 30 /dev/zero | tr '\0' '\001' >"$mnt/zuno.val"
  launch "$mnt"
  dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null
  result 5
  text=$(panel)
  [[ "$text" == "Not saved: disk full"* ]] && ok "a full disk is said in the panel" || fail "panel reads '$text'"
  (( $(red_pixels) > 20 )) && ok "in red" || fail "no red line above the panel"
  expect_eq "$(hexbytes "$mnt/zuno.val" | wc -w)" 30 "the old file is kept whole"
  rm -f "$mnt/filler"
  result 7
  text=$(panel)
  [[ "$text" != *"Not saved"* ]] && ok "the warning goes once a save works" || fail "panel still reads '$text'"
  expect_eq "$(hexbytes "$mnt/zuno.val" | awk '{print NF, $31, $32}')" "32 05 07" "every result kept in memory is saved then"
  quit
  as_root umount "$mnt"; mnt=""
else
  fail "cannot mount a small tmpfs (needs root or sudo)"
fi

finish
