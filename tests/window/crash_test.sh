#!/usr/bin/env bash
# Kills the program at every system call that touches the state file, its
# folder (the lock), the lock's note or a temporary, at start-up, while a result
# is being saved, and while the file is read again after another program
# changed it: the file must always hold one whole history, the old one or the
# new one.
source "$(dirname "$0")/lib.sh"
ZUNO=$1
OLD="01 02 03"
NEW="01 02 03 05"
THEIRS="01 02 03 04"     # written by another program while the window is open
ON_THEIRS="01 02 03 04 05"
MAX_CALLS=40

start_x
app=$(program_copy "$ZUNO")

# gone_or_settled PID WIN: true once the program has ended, or has handled
# everything sent to it.
gone_or_settled() { ! kill -0 "$1" 2>/dev/null || DEADLINE=2 settled "$2"; }
# gone_or_holds PID BYTES: true once the program has ended or the file holds BYTES.
gone_or_holds() { ! kill -0 "$1" 2>/dev/null || [[ "$(hexbytes "$app/zuno.val")" == "$2" ]]; }

# attempt MODE SYSCALL K: kills the program at the K-th call of SYSCALL; sets
# REACHED=no when the run went through without making that call. MODE outside:
# another program changes the file before the result is entered.
attempt() {
  local mode=$1 sc=$2 k=$3 new=$NEW allowed
  printf '\x01\x02\x03' > "$app/zuno.val"
  rm -f "$app"/zuno.val.tmp*
  # The temporary is named after the process, so the program is started
  # stopped, strace attaches to it, and then it goes on.
  (kill -STOP $BASHPID; exec "$app/zuno") &
  local zp=$! w="" i
  track $zp
  # The lock is the folder's; its note is written like the results.
  strace -f -o /dev/null -p $zp -P "$app/zuno.val" -P "$app/zuno.val.tmp.$zp" -P "$app/zuno.val.lock" \
    -P "$app/zuno.val.lock.tmp.$zp" -P "$app" \
    -e trace="$sc" -e inject="$sc":signal=KILL:when="$k" 2>/dev/null &
  local sp=$!
  track $sp
  wait_for grep -q '^TracerPid:[[:space:]]*[1-9]' /proc/$zp/status || fail "strace did not attach"
  kill -CONT $zp
  wait_for bash -c "! kill -0 $zp 2>/dev/null || xdotool search --onlyvisible --name '$TITLE'"
  # (the program may be killed meanwhile: then there is no window, and w stays empty)
  if kill -0 $zp 2>/dev/null; then w=$(xdotool search --onlyvisible --name "$TITLE" 2>/dev/null | head -1 || true); fi
  REACHED=yes
  if [[ -n "$w" ]] && wait_for gone_or_settled $zp "$w" && kill -0 $zp 2>/dev/null; then
    if [[ $mode == outside ]]; then
      printf '\x01\x02\x03\x04' > "$app/zuno.val"
      new=$ON_THEIRS
    fi
    click "$w" 335 75   # result 5
    wait_for gone_or_holds $zp "$new"
    if wait_for gone_or_settled $zp "$w" && kill -0 $zp 2>/dev/null; then REACHED=no; kill -KILL $zp; fi
  fi
  wait $zp 2>/dev/null || true; wait $sp 2>/dev/null || true
  local got; got=$(hexbytes "$app/zuno.val" 2>/dev/null || echo missing)
  [[ -e "$app/zuno.val" ]] || got=missing
  # Another program's history is never replaced by one without it.
  allowed=("$OLD" "$NEW")
  [[ $mode == outside ]] && allowed=("$OLD" "$THEIRS" "$ON_THEIRS")
  local what="killed at $sc #$k"
  [[ $REACHED == no ]] && what="no $sc #$k to kill at"
  if [[ " ${allowed[*]/%/|} " == *" $got|"* ]]; then
    ok "$mode, $what: file holds '$got'"
  else
    fail "$mode, $what: file holds '$got'"
  fi
}

# every_call MODE SYSCALL...: a kill at each call of each kind, up to the first
# call never made. A kind never called at all fails (the list is out of date),
# as does one called more often than MAX_CALLS.
every_call() {
  local mode=$1 sc k; shift
  for sc in "$@"; do
    for ((k = 1; k <= MAX_CALLS; k++)); do
      attempt "$mode" "$sc" "$k"
      [[ $REACHED == no ]] && break
    done
    if ((k == 1)); then fail "$mode: $sc is never called"; fi
    if ((k > MAX_CALLS)); then fail "$mode: $sc is called more than $MAX_CALLS times"; fi
  done
}

every_call plain newfstatat openat read write fchmod fsync close rename flock
# Reading the changed file again before the save: its own calls.
every_call outside openat read close
finish
