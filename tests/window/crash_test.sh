#!/usr/bin/env bash
# Kills the program at every system call that touches the state file, at
# start-up and while a result is being saved: the file must always hold the
# old history or the new one, whole.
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
  rm -f "$app/zuno.val.tmp"
  # The names as the program passes them, and the temporary's full name, by
  # which strace knows its open descriptor (it cannot resolve it before it exists).
  (cd "$app" && exec strace -f -o /dev/null -P zuno.val -P zuno.val.tmp -P "$app/zuno.val.tmp" \
    -e trace="$1" -e inject="$1":signal=KILL:when="$2" ./zuno) 2>/dev/null &
  local sp=$! w="" i
  track $sp
  for i in $(seq 100); do
    kill -0 $sp 2>/dev/null || break
    w=$(xdotool search --onlyvisible --name "$TITLE" 2>/dev/null | head -1)
    [[ -n "$w" ]] && break
    sleep 0.1
  done
  REACHED=yes
  if [[ -n "$w" ]]; then
    settle 0.3
    click "$w" 335 75   # result 5
    settle 0.5
    if kill -0 $sp 2>/dev/null; then REACHED=no; pkill -KILL -P $sp; fi
  fi
  wait $sp 2>/dev/null
  local got; got=$(hexbytes "$app/zuno.val" 2>/dev/null || echo missing)
  [[ -e "$app/zuno.val" ]] || got=missing
  if [[ "$got" == "$OLD" || "$got" == "$NEW" ]]; then
    ok "killed at $1 #$2: file holds '$got'"
  else
    fail "killed at $1 #$2: file holds '$got'"
  fi
}

for sc in newfstatat openat read write fsync close rename; do
  for k in $(seq 1 12); do
    attempt "$sc" "$k"
    [[ $REACHED == no ]] && break
  done
done
finish
