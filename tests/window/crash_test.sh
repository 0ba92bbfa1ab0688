#!/usr/bin/env bash
# Kills the program at every system call that touches the state file, its lock
# or its temporary, at start-up and while a result is being saved: the file
# must always hold the old history or the new one, whole.
source "$(dirname "$0")/lib.sh"
ZUNO=$1
TITLE='^Zuno 14\.3$'
OLD="01 02 03"
NEW="01 02 03 05"

start_x
app=$(mktemp -d)
trap 'cleanup; rm -rf "$app"' EXIT
cp "$ZUNO" "$app/zuno"

# attempt SYSCALL K: sets REACHED=no once the K-th call was never reached.
attempt() {
  printf '\x01\x02\x03' > "$app/zuno.val"
  rm -f "$app"/zuno.val.tmp*
  # The temporary is named after the process, so the program is started
  # stopped, strace attaches to it, and then it goes on.
  (kill -STOP $BASHPID; exec "$app/zuno") &
  local zp=$! w="" i
  track $zp
  strace -f -o /dev/null -p $zp -P "$app/zuno.val" -P "$app/zuno.val.tmp.$zp" -P "$app/zuno.val.lock" \
    -e trace="$1" -e inject="$1":signal=KILL:when="$2" 2>/dev/null &
  local sp=$!
  track $sp
  for i in $(seq 50); do
    grep -q '^TracerPid:[[:space:]]*[1-9]' /proc/$zp/status 2>/dev/null && break
    sleep 0.05
  done
  kill -CONT $zp
  for i in $(seq 100); do
    kill -0 $zp 2>/dev/null || break
    w=$(xdotool search --onlyvisible --pid $zp --name "$TITLE" 2>/dev/null | head -1)
    [[ -n "$w" ]] && break
    sleep 0.1
  done
  REACHED=yes
  if [[ -n "$w" ]]; then
    settle 0.3
    click "$w" 335 75   # result 5
    settle 0.5
    if kill -0 $zp 2>/dev/null; then REACHED=no; kill -KILL $zp; fi
  fi
  wait $zp 2>/dev/null; wait $sp 2>/dev/null
  local got; got=$(hexbytes "$app/zuno.val" 2>/dev/null || echo missing)
  [[ -e "$app/zuno.val" ]] || got=missing
  if [[ "$got" == "$OLD" || "$got" == "$NEW" ]]; then
    ok "killed at $1 #$2: file holds '$got'"
  else
    fail "killed at $1 #$2: file holds '$got'"
  fi
}

for sc in newfstatat openat read write fchmod fsync close rename fcntl ftruncate pwrite64; do
  for k in $(seq 1 12); do
    attempt "$sc" "$k"
    [[ $REACHED == no ]] && break
  done
done
finish
