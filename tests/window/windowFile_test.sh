#!/usr/bin/env bash
# The window's settings file ($XDG_STATE_HOME/zuno/window) is the program's own
# plain file or nothing: a link there (to a file of the player's, to the
# results), a FIFO or a folder is left alone when the place and scale are
# saved; a file at mode 000 is replaced at 0600 and read back; a huge one is
# never read; a save's temporary left by a program that is gone is removed.
# Run as an ordinary user with a home of its own.
source "$(dirname "$0")/lib.sh"
ZUNO=$1

start_x
tmp=$(mktemp -d)
on_exit 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"'
chmod 755 "$tmp"
# The program's folder cannot be written: results and settings go to the user's state folder.
app="$tmp/app"; mkdir -p "$app"; cp "$ZUNO" "$app/zuno"; chmod 555 "$app"

# fresh_home: a home of its own, with its state folder; sets HOME_ and STATE.
fresh_home() {
  HOME_=$(mktemp -d -p "$tmp"); STATE="$HOME_/.local/state/zuno"
  mkdir -p "$STATE"; printf '\x01\x02\x03' >"$STATE/zuno.val"
  give_to_user "$HOME_" "$HOME_/.local" "$HOME_/.local/state" "$STATE" "$STATE/zuno.val"
}
# launch: the program as the ordinary user; sets ZP and W.
launch() {
  (exec_as_user "$HOME_" "$app/zuno") 2>"$tmp/stderr" & ZP=$!; track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "no window ($(tail -2 "$tmp/stderr"))"; return 1; }
  settled "$W"
}
# quit: Escape (the place and scale are saved as the window closes).
quit() { local st=0; escape "$W"; wait_exit $ZP || st=$?; expect_eq "$st" 0 "$1: Escape ends the program"; }
width() { xwininfo -id "$W" | awk '/Width/ { print $2 }'; }
# listing: what the state folder holds, with the targets' contents.
# (the lock's note is the running program's, written at every start)
listing() { (cd "$STATE" && ls -l --time-style=full-iso -I 'zuno.val.lock*' && { cat notes zuno.val 2>/dev/null || true; } | od -An -tx1); }

# left_alone WHAT MAKE: with MAKE done in the state folder, the scale changed
# and the window closed (both save the settings) change nothing there but the results.
left_alone() {
  fresh_home
  (cd "$STATE" && eval "$2") && give_to_user "$STATE"/* || { fail "$1: could not set up"; return; }
  local before; before=$(listing)
  launch || return
  xdotool key --window "$W" ctrl+plus
  expect_soon "$1: the scale still changes" 525 width || true
  quit "$1"
  expect_eq "$(listing)" "$before" "$1: left as it was, and what it leads to untouched"
}
left_alone "a link to a file of the player's" "echo mine >notes && ln -s notes window"
left_alone "a link to the results" "ln -s zuno.val window"
left_alone "a FIFO" "mkfifo window"
left_alone "a folder" "mkdir window"

# The results behind that link stay the results: the next start sets nothing aside.
fresh_home
ln -s zuno.val "$STATE/window"
launch && { result "$W" 5; xdotool key --window "$W" ctrl+plus; quit "a link to the results, then a click"; }
launch && quit "the next start"
expect_eq "$(hexbytes "$STATE/zuno.val")" "01 02 03 05" "the results behind the link are kept"
expect_eq "$(ls "$STATE" | grep -c bad || true)" 0 "and nothing is set aside"

# A file at mode 000 is replaced by one its owner reads, and read back at the next start.
fresh_home
printf 'scale 2\n' >"$STATE/window"; give_to_user "$STATE/window"; chmod 000 "$STATE/window"
if launch; then
  expect_eq "$(width)" 420 "a window file at mode 000: not read, the default scale"
  xdotool key --window "$W" ctrl+plus
  expect_soon "the scale changes" 525 width || true
  quit "a window file at mode 000"
  expect_eq "$(stat -c %a "$STATE/window")" 600 "it is replaced at owner read-write"
  launch && { expect_eq "$(width)" 525 "the scale chosen is read back at the next start"; quit "the next start"; }
fi

# A terabyte (sparse) is never read: the program starts at once, at the defaults.
fresh_home
truncate -s 1T "$STATE/window"; give_to_user "$STATE/window"
if launch; then
  expect_eq "$(width)" 420 "a huge window file: the defaults"
  rss=$(awk '/VmRSS/ { print $2 }' /proc/$ZP/status)
  ((rss < 400000)) && ok "it is not read ($rss kB resident)" || fail "$rss kB resident"
  quit "a huge window file"
fi

# Temporaries of a save cut short: removed when their program is gone.
fresh_home
true & dead=$!; wait $dead
for name in "window.tmp.$dead" "window.tmp.$$" window.tmp.backup; do printf x >"$STATE/$name"; done
give_to_user "$STATE"/*
launch && quit "temporaries"
expect_eq "$(cd "$STATE" && ls window.tmp* | sort | tr '\n' ' ')" "$(printf '%s\n' "window.tmp.$$" window.tmp.backup | sort | tr '\n' ' ')" \
  "only the temporary of a program that is gone is removed"

finish
