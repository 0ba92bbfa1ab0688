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
on_exit 'rm -rf "$app"'
cp "$ZUNO" "$app/zuno"

# attempt SYSCALL K: sets REACHED=no once the K-th call was never reached.
attempt() {
  printf '\x01\x02\x03' > "$app/zuno.val"
  rm -f "$app"/zuno.val.tmp*
  # The temporary is named after the process, so the program is started
  # stopped, strace attaches to it, and then it goes on.
  (kill -STOP $BASHPID; exec "$app/zuno") &
  local zp=$! w="" i k=$2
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
    w=$(xdotool search --onlyvisible --pid $zp --name "$TITLE" 2>/dev/null | head -1 || true)
    [[ -n "$w" ]] && break
    sleep 0.1
  done
  REACHED=yes
  if [[ -n "$w" ]]; then
    # Result 5, then a copy from the panel: once the copy arrives the program
    # has made every call the click leads to, and the kill point was not among them.
    local marker="(pending $k $RANDOM)" end=$((SECONDS + DEADLINE))
    set_clipboard "$marker" || fail "cannot set the clipboard"
    click "$w" $(result_at 5)
    # (the program may be killed before the keys arrive: the loop below reads the outcome)
    xdotool mousemove --window "$w" 140 300 key --window "$w" ctrl+a ctrl+c 2>/dev/null || true
    while kill -0 $zp 2>/dev/null; do
      if [[ "$(xclip -o -selection clipboard 2>/dev/null)" != "$marker" ]]; then
        REACHED=no; kill -KILL $zp; break
      fi
      ((SECONDS >= end)) && { fail "killed at $1 #$2: the program neither answered nor ended"; kill -KILL $zp; break; }
      sleep 0.05
    done
  fi
  wait $zp 2>/dev/null || true; wait $sp 2>/dev/null || true
  local got; got=$(hexbytes "$app/zuno.val" 2>/dev/null || echo missing)
  [[ -e "$app/zuno.val" ]] || got=missing
  if [[ "$got" == "$OLD" || "$got" == "$NEW" ]]; then
    ok "killed at $1 #$2: file holds '$got'"
  else
    fail "killed at $1 #$2: file holds '$got'"
  fi
}

# Every call listed is made at least once: a point that is never reached means
# the program no longer works as this test assumes, and fails it.
for sc in newfstatat openat read write fchmod fsync close rename fcntl ftruncate pwrite64; do
  for k in $(seq 1 12); do
    attempt "$sc" "$k"
    if [[ $REACHED == no ]]; then
      ((k == 1)) && fail "$sc is never called on the state file, its lock or its temporary"
      break
    fi
  done
done
finish
