#!/usr/bin/env bash
# The program ended from outside while its saves were failing: SIGTERM, SIGINT
# and SIGHUP, and the X server's end, each after "Not saved:" (a full disk)
# and room made again. What was entered since, a typed digit still waiting for
# its second one included, is on disk afterwards; SIGPIPE ends nothing.
# Usage: ending_test.sh ZUNO
source "$(dirname "$0")/lib.sh"
ZUNO=$1

start_x
tmp=$(mktemp -d); mnt=""
on_exit 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"'
on_exit '[[ -z "$mnt" ]] || as_root umount "$mnt"'
chmod 755 "$tmp"

mnt="$tmp/disk"; mkdir -p "$mnt"
if ! as_root mount -t tmpfs -o "size=4m,uid=$(id -u),gid=$(id -g)" tmpfs "$mnt" 2>/dev/null; then
  mnt=""
  echo "SKIP - a full disk needs a small tmpfs, and mounting one is not allowed here (root or sudo)"
  exit 77
fi
app="$tmp/app"; mkdir -p "$app"; cp "$ZUNO" "$app/zuno"
ln -s "$mnt/zuno.val" "$app/zuno.val"

starts_with() { [[ "$(panel_text "$1")" == "$2"* ]]; }
# pressed1 WIN: true while the "1" button is drawn pressed (a typed 1 waits).
pressed1() { shot "$1" "$tmp/shot.png" && [[ "$(pixel "$tmp/shot.png" 295 45)" == ffd666 ]]; }

# unsaved_then_room: starts the program on 01 02 03, fills the disk, enters 5
# and 6 (not saved), then makes room again. Sets ZP and W.
unsaved_then_room() {
  printf '\x01\x02\x03' >"$mnt/zuno.val"
  # (a background job starts with SIGINT ignored, which the program respects)
  env --default-signal=INT,HUP "$app/zuno" 2>"$tmp/stderr" & ZP=$!; track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "$1: no window ($(cat "$tmp/stderr"))"; return 1; }
  settled "$W"
  dd if=/dev/zero of="$mnt/filler" bs=64k 2>/dev/null || true   # until the disk is full
  result "$W" 5; result "$W" 6
  wait_for starts_with "$W" "Not saved: disk full" || { fail "$1: the saves did not fail"; return 1; }
  rm -f "$mnt/filler"
}

# ended HOW STATUS BYTES: the program ended with STATUS, the file holds BYTES.
ended() {
  local st=0; wait_exit $ZP || st=$?
  expect_eq "$st" "$2" "$1: the program ends (status $2)"
  expect_eq "$(hexbytes "$mnt/zuno.val")" "$3" "$1: the results entered since the saves failed are on disk"
}

for sig in TERM INT HUP; do
  unsaved_then_room "SIG$sig" || continue
  kill -$sig $ZP
  ended "SIG$sig" $((128 + $(kill -l $sig))) "01 02 03 05 06"
done

# A lone 1 waits for a second digit: it is entered before the end.
if unsaved_then_room "a waiting 1"; then
  xdotool key --window "$W" 1
  wait_for pressed1 "$W" || fail "a waiting 1: the 1 is not shown waiting"
  kill -TERM $ZP
  ended "a waiting 1, then SIGTERM" 143 "01 02 03 05 06 01"
fi

# SIGPIPE ends nothing: the program goes on and saves the next click.
if unsaved_then_room "SIGPIPE"; then
  kill -PIPE $ZP
  result "$W" 7
  expect_soon "SIGPIPE: the program goes on, and saves the next click" "01 02 03 05 06 07" hexbytes "$mnt/zuno.val" || true
  kill -TERM $ZP; st=0; wait_exit $ZP || st=$?
  ((st != 124)) || fail "SIGPIPE: SIGTERM then did not end it"
fi

# A signal ignored from the start (nohup) stays ignored.
nohup "$app/zuno" >/dev/null 2>&1 & ZP=$!; track $ZP
if W=$(window_of $ZP "$TITLE"); then
  kill -HUP $ZP
  settled "$W"
  kill -0 $ZP 2>/dev/null && ok "under nohup, SIGHUP does not end the program" || fail "under nohup SIGHUP ended it"
  kill -TERM $ZP; st=0; wait_exit $ZP || st=$?
  ((st != 124)) || fail "nohup: SIGTERM did not end it"
else
  fail "nohup: no window"
fi

# The X server's end: a server of its own, killed.
shared=$DISPLAY
start_x
xserver=${_pids[-1]}
if unsaved_then_room "the X server's end"; then
  kill -KILL "$xserver"
  ended "the X server killed" 1 "01 02 03 05 06"
  grep -q "connection to the X server was lost" "$tmp/stderr" && ok "the X server's end: said on stderr" \
    || fail "the X server's end: stderr reads '$(cat "$tmp/stderr")'"
fi
export DISPLAY=$shared

as_root umount "$mnt" && mnt=""
finish
