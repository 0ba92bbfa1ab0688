#!/usr/bin/env bash
# The state file where a desktop makes saving hard: a file this user cannot
# read, a program folder that cannot be written, a second copy of the program,
# a full disk. Permission cases run as an ordinary user.
source "$(dirname "$0")/lib.sh"
ZUNO=$1

start_x
start_wm || fail "openbox did not start"
tmp=$(mktemp -d); mnt=""
on_exit 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"'
on_exit '[[ -z "$mnt" ]] || as_root umount "$mnt"'
chmod 755 "$tmp"

# launch DIR [as-user HOME]: starts DIR/zuno; sets ZP and W.
launch() {
  if [[ "${2:-}" == as-user ]]; then
    exec_as_user "$3" "$1/zuno" 2>"$tmp/stderr" & ZP=$!
  else
    "$1/zuno" 2>"$tmp/stderr" & ZP=$!
  fi
  track $ZP
  W=$(window_of $ZP "$TITLE") || {
    local st=running; kill -0 $ZP 2>/dev/null || { st=0; wait $ZP || st=$?; }
    fail "window of $1 did not appear (program: $st, $(cat "$tmp/stderr"))"; finish; }
  settled "$W"
}
quit() { local st=0; escape "$W"; wait_exit $ZP || st=$?; ((st == 0)) || fail "the program ended with status $st"; }

# enter N: a click on the result button of number N, handled.
enter() { result "$W" "$1"; settled "$W"; }
panel() { panel_text "$W"; }
# red_pixels: how many strongly red pixels the panel's first line shows.
red_pixels() {
  shot "$W" "$tmp/shot.png"
  "$CONVERT" "$tmp/shot.png" -crop "$PANEL_TOP" +repage txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $2 > 180 && $3 < 80 && $4 < 80 { n++ } END { print n + 0 }'
}
newapp() { local d="$tmp/$1"; mkdir -p "$d"; cp "$ZUNO" "$d/zuno"; echo "$d"; }
newhome() { local d="$tmp/$1"; mkdir -p "$d"; give_to_user "$d"; echo "$d"; }

# --- a state file this user cannot read is kept aside whole, not replaced
app=$(newapp unreadable); home=$(newhome home1)
give_to_user "$app"
printf '\x01\x02\x03' >"$app/zuno.val"; chmod 000 "$app/zuno.val"
launch "$app" as-user "$home"
enter 5
quit
chmod u+r "$app/zuno.val.unreadable" 2>/dev/null   # it stays ours, with its mode
expect_eq "$(hexbytes "$app/zuno.val.unreadable")" "01 02 03" "an unreadable state file survives a click, set aside whole"
expect_eq "$(hexbytes "$app/zuno.val")" "05" "saving goes on after it"

# --- a program folder that cannot be written: results go to the user's folder
app=$(newapp readonly); home=$(newhome home2)
printf '\x01\x02' >"$app/zuno.val"; chmod 555 "$app"
launch "$app" as-user "$home"
enter 5
quit
launch "$app" as-user "$home"
enter 7
quit
user_file="$home/.local/state/zuno/zuno.val"
expect_eq "$(hexbytes "$user_file" 2>/dev/null)" "01 02 05 07" "a read-only program folder keeps results across a restart in the user's folder"
expect_eq "$(hexbytes "$app/zuno.val")" "01 02" "the file beside the program is read, never written"
expect_eq "$(stat -c %a "$home/.local/state/zuno")" "700" "the user's state folder is private"

# --- a second copy on the same state file hands over to the first and leaves
app=$(newapp twice)
launch "$app"; first=$W; firstpid=$ZP
enter 1
other=$(newapp other); launch "$other"; otherpid=$ZP   # another window takes the front
listing=$(cd "$app" && ls -la --time-style=full-iso | sort)
"$app/zuno" & second=$!; track $second
wait_exit $second && status=0 || status=$?
expect_eq "$status" 0 "a second copy ends with status 0"
expect_eq "$(cd "$app" && ls -la --time-style=full-iso | sort)" "$listing" "it touches no file"
active_window() { echo $(($(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'))); }
expect_soon "the running window is brought to the front" "$((first))" active_window
kill $otherpid
W=$first; ZP=$firstpid
enter 2
quit
expect_eq "$(hexbytes "$app/zuno.val")" "01 02" "the first copy loses nothing"

# --- a full disk: said in the panel, the old file kept whole, saved once there is room
mnt="$tmp/disk"; mkdir -p "$mnt"
size=$(( $(stat -c %s "$ZUNO") / 1024 + 256 ))k   # the program and a little room
if as_root mount -t tmpfs -o "size=$size,uid=$(id -u),gid=$(id -g)" tmpfs "$mnt"; then
  cp "$ZUNO" "$mnt/zuno"
  head -c 30 /dev/zero | tr '\0' '\001' >"$mnt/zuno.val"
  launch "$mnt"
  dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null || true   # until the disk is full
  enter 5
  text=$(panel)
  [[ "$text" == "Not saved: disk full"* ]] && ok "a full disk is said in the panel" || fail "panel reads '$text'"
  (( $(red_pixels) > 20 )) && ok "in red" || fail "no red line above the panel"
  expect_eq "$(hexbytes "$mnt/zuno.val" | wc -w)" 30 "the old file is kept whole"
  rm -f "$mnt/filler"
  enter 7
  text=$(panel)
  [[ "$text" != *"Not saved"* ]] && ok "the warning goes once a save works" || fail "panel still reads '$text'"
  expect_eq "$(hexbytes "$mnt/zuno.val" | awk '{print NF, $31, $32}')" "32 05 07" "every result kept in memory is saved then"
  quit
  as_root umount "$mnt"; mnt=""
else
  fail "cannot mount a small tmpfs (needs root or sudo)"
fi

finish
