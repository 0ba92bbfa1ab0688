#!/usr/bin/env bash
# The installed program started as root and then as an ordinary user, each
# with a home of their own and no XDG_STATE_HOME set: a result entered, and the
# window closed with its close box. Each player's result is in that player's
# own state folder only, and the user does not start with root's results.
# Whether anything was written under /usr the caller sees from outside.
# Run as root, on a machine (a chroot) with the package installed.
# Usage: installed_run.sh ZUNO WM_DELETE
source "$(dirname "$0")/lib.sh"
zuno=$1
export WM_DELETE=$2
((EUID == 0)) || { fail "installed_run.sh needs root"; finish; }
start_x

# saved HOME: the bytes of the results file in HOME's state folder, or "(none)".
saved() {
  local f=$1/.local/state/zuno/zuno.val
  if [[ -f $f ]]; then hexbytes "$f"; else echo "(none)"; fi
}

# play WHO HOME N: WHO (root, or the user as_user runs as) enters N and closes the window.
play() {
  local who=$1 home=$2 pid w rc=0
  if [[ $who == root ]]; then
    env -u XDG_STATE_HOME HOME="$home" "$zuno" 2>>"$home/stderr" & pid=$!
  else
    (exec_as_user "$home" "$zuno") 2>>"$home/stderr" & pid=$!
  fi
  track $pid
  w=$(find_window "$TITLE") || { fail "$who: no window: $(cat "$home/stderr")"; return 1; }
  settled "$w"
  result "$w" "$3"
  expect_soon "$who: the result is saved in $home/.local/state/zuno, alone" "$(printf '%02x' "$3")" saved "$home"
  close_window "$w"
  wait_exit $pid || rc=$?
  expect_eq "$rc" 0 "$who: the close box ends the program with status 0"
  wait_gone "$TITLE" || fail "$who: the window stayed"
}

root_home=$(getent passwd root | cut -d: -f6)
rm -rf "$root_home/.local/state/zuno"
play root "$root_home" 7
user_home=$(mktemp -d -p /tmp)
give_to_user "$user_home"
play user "$user_home" 12
on_exit "rm -rf '$user_home'"
expect_eq "$(ls -A "$(dirname "$zuno")")" "$(basename "$zuno")" "nothing beside the installed program"
finish
