#!/usr/bin/env bash
# Threads that cannot be had: under ulimit -u 1 (RLIMIT_NPROC, as an ordinary
# user: root is not bound by it) and in a pids cgroup at its limit (systemd's
# TasksMax), the window shows, a click is saved, and SIGTERM ends the program.
# And with the main thread stuck for good (GL told by the player to draw with
# threads that cannot start), after a save that failed on a full disk: SIGTERM
# still makes the last save, through the link to the file, and ends it.
# Usage: threads_test.sh ZUNO
source "$(dirname "$0")/lib.sh"
ZUNO=$1

start_x
tmp=$(mktemp -d); mnt=""; group=""
on_exit 'rm -rf "$tmp"'
on_exit '[[ -z "$mnt" ]] || as_root umount "$mnt"'
on_exit '[[ -z "$group" ]] || rmdir "$group" 2>/dev/null || true'
chmod 755 "$tmp"

# The user the limited program runs as. RLIMIT_NPROC counts every process of
# the real user, so as root it is a user id of its own that nothing else
# runs as (nobody may have processes of other tests).
if (($(id -u) == 0)); then
  uid=$((40000 + $$ % 20000))
  while pgrep -u "$uid" >/dev/null; do uid=$((uid + 1)); done
  own() { chown -R "$uid:$uid" "$@"; }
  limited() { exec prlimit --nproc=1 setpriv --reuid="$uid" --regid="$uid" --clear-groups env -u XDG_STATE_HOME HOME="$tmp/home" "$@"; }
else
  uid=$(id -u)
  own() { :; }
  limited() { exec prlimit --nproc=1 env -u XDG_STATE_HOME HOME="$tmp/home" "$@"; }
fi
mkdir -p "$tmp/home"; own "$tmp/home"

# ended PID: its exit status in ST; one that SIGTERM has not ended after
# 10 s (124) is killed, so that the test fails instead of hanging.
ended() {
  ST=0
  wait_exit "$1" || ST=$?
  ((ST != 124)) || kill -KILL "$1" 2>/dev/null || true
}

# works HOW APP: the program in APP, started by HOW (a function that execs
# its arguments), shows its window, saves a click and ends on SIGTERM.
works() {
  local how=$1 app=$2
  (cd "$app" && "$how" ./zuno) 2>"$tmp/stderr" & ZP=$!; track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "$how: no window ($(cat "$tmp/stderr"))"; return; }
  result "$W" 7
  expect_soon "$how: a click is saved" "07" hexbytes "$app/zuno.val" || true
  kill -TERM $ZP
  ended $ZP
  expect_eq "$ST" 143 "$how: SIGTERM ends it"
}

# --- ulimit -u 1
app="$tmp/nproc"; mkdir "$app"; cp "$ZUNO" "$app/zuno"; own "$app"
works limited "$app"

# --- a pids cgroup at its limit, where root may make one (v2, else v1)
pids_group() {
  (($(id -u) == 0)) || return 1
  local v2 v1 base
  v2=$(sed -n 's/^0:://p' /proc/self/cgroup)
  for base in "/sys/fs/cgroup$v2" "/sys/fs/cgroup/unified$v2"; do
    [[ -n "$v2" && -w "$base" && -f "$base/cgroup.subtree_control" ]] && grep -qw pids "$base/cgroup.subtree_control" 2>/dev/null || continue
    mkdir "$base/zuno-test-$$" 2>/dev/null || continue
    group="$base/zuno-test-$$"; return 0
  done
  v1=$(sed -n 's/^[0-9]*:\([^:]*,\)\{0,1\}pids\(,[^:]*\)\{0,1\}:\(.*\)/\3/p' /proc/self/cgroup)
  [[ -n "$v1" && -w "/sys/fs/cgroup/pids$v1" ]] || return 1
  mkdir "/sys/fs/cgroup/pids${v1%/}/zuno-test-$$" 2>/dev/null || return 1
  group="/sys/fs/cgroup/pids${v1%/}/zuno-test-$$"
}
in_group() { echo "$BASHPID" >"$group/cgroup.procs" && exec "$@"; }
if pids_group; then
  echo 1 >"$group/pids.max" # the program itself, and no thread more
  app="$tmp/cgroup"; mkdir "$app"; cp "$ZUNO" "$app/zuno"
  works in_group "$app"
else
  echo "skip - no pids cgroup can be made here (needs root and a writable pids controller)"
fi

# --- the main thread stuck, after a failed save: SIGTERM saves and ends
mnt="$tmp/disk"; mkdir -p "$mnt"
if as_root mount -t tmpfs -o "size=4m,uid=$uid,gid=$uid" tmpfs "$mnt" 2>/dev/null; then
  app="$tmp/stuck"; mkdir "$app"; cp "$ZUNO" "$app/zuno"
  ln -s "$mnt/zuno.val" "$app/zuno.val"; own "$app"
  # 0xff is no result: the file is kept aside and must be written at start.
  printf '\x01\x02\x03\xff' >"$mnt/zuno.val"; own "$mnt/zuno.val"
  dd if=/dev/zero of="$mnt/filler" bs=64k 2>/dev/null || true # until the disk is full
  (cd "$app" && LP_NUM_THREADS=4 limited ./zuno) 2>"$tmp/stderr" & ZP=$!; track $ZP
  if W=$(window_of $ZP "$TITLE"); then
    # Its only thread waits in the GL driver for the ones it could not start.
    stuck() { [[ "$(ls /proc/$ZP/task | wc -l)" == 1 && "$(cat /proc/$ZP/wchan)" == *futex* ]]; }
    wait_for stuck || fail "stuck: the program is not waiting in the GL driver ($(cat /proc/$ZP/wchan))"
    expect_eq "$(hexbytes "$mnt/zuno.val")" "01 02 03 ff" "stuck: the save at start did not reach the full disk"
    rm -f "$mnt/filler"
    kill -TERM $ZP
    ended $ZP
    expect_eq "$ST" 143 "stuck: SIGTERM ends it"
    expect_eq "$(hexbytes "$mnt/zuno.val")" "01 02 03" "stuck: the last save is made"
    [[ -L "$app/zuno.val" ]] && ok "stuck: the link stays a link" || fail "stuck: the link was replaced"
    expect_eq "$(hexbytes "$mnt/zuno.val.bad")" "01 02 03 ff" "stuck: the old file is kept aside"
    expect_eq "$(ls "$mnt" | grep -c '\.tmp\.' || true)" 0 "stuck: no temporary is left"
  else
    fail "stuck: no window ($(cat "$tmp/stderr"))"
  fi
else
  mnt=""
  echo "skip - a full disk needs a small tmpfs, and mounting one is not allowed here (root or sudo)"
fi

finish
