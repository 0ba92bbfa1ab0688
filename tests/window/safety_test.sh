#!/usr/bin/env bash
# No result lost behind the player's back: one window per results file whatever
# lies at the lock's name, no quit that drops unsaved results, no change made by
# another program overwritten, the player's own file found by a copied program,
# only the program's own temporaries removed. Permission cases run as an
# ordinary user.
source "$(dirname "$0")/lib.sh"
ZUNO=$1
ASK='^Zuno 14\.3: not saved$'

start_x
start_wm || { fail "openbox did not start"; finish; exit 1; }
tmp=$(mktemp -d); mnt=""
on_exit 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"'
on_exit '[[ -z "$mnt" ]] || as_root umount "$mnt"'
chmod 755 "$tmp"

# must CMD...: CMD, failing the test when it fails (a set-up step, say).
must() { "$@" || fail "could not run: $*"; }
newapp() { local d="$tmp/$1"; must mkdir -p "$d"; must cp "$ZUNO" "$d/zuno"; echo "$d"; }

# The main windows shown now, one id a line; a new window is one not among them.
shown() { { xdotool search --onlyvisible --name "$TITLE" 2>/dev/null || true; } | sort; }
# new_window BEFORE: a window not among BEFORE, once there is one.
new_window() { local w; w=$(comm -13 <(echo "$1") <(shown) | head -1); [[ -n "$w" ]] && echo "$w"; }
# launch DIR [HOME [VAR=VALUE...]]: DIR/zuno, as the ordinary user when HOME is
# given; sets ZP and W (empty when no window showed).
launch() {
  local before; before=$(shown)
  if (($# > 1)); then as_user "$2" env "${@:3}" "$1/zuno" & else "$1/zuno" & fi
  ZP=$!; track $ZP
  W=""
  wait_for new_window "$before" && W=$(new_window "$before")
  [[ -n "$W" ]] && settled "$W"
}
# press WIN KEY: a key sent to a window. When the window closes or a new one
# takes the focus before the release, the release goes to the old window as an
# event and the server still holds the key down: it is released again.
press() { xdotool key --window "$1" "$2" 2>/dev/null || true; xdotool keyup "$2" || true; }
# quit WIN PID: Escape, then the exit status.
quit() { press "$1" Escape; wait_exit "$2"; }
windows() { shown | grep -c . || true; }
# close_all: ends every main window still shown (a failed case's), through X.
close_all() { local w; for w in $(shown); do must xdotool windowkill "$w"; done; }
starts_with() { [[ "$(panel_text "$1")" == "$2"* ]]; }

user_home=$(mktemp -d -p "$tmp"); give_to_user "$user_home"

# --- one window per results file, whatever lies at the lock's name
lock_case() { # FOLDER WHAT HOW-THE-NAME-IS-TAKEN
  local app; app=$(newapp "$1"); shift
  eval "$2" || { fail "$1: could not set up"; return; }
  give_to_user "$app"
  launch "$app" "$user_home"; local first=$W firstpid=$ZP
  [[ -n "$first" ]] || { fail "$1: no first window"; return; }
  result "$first" 1
  as_user "$user_home" "$app/zuno" & local second=$!; track $second
  local status=0; wait_exit $second || status=$?
  expect_eq "$status" 0 "$1 at the lock's name: a second start hands over and ends with status 0"
  expect_eq "$(windows)" 1 "$1 at the lock's name: no second window"
  expect_soon "$1 at the lock's name: the running window comes to the front" "$((first))" \
    bash -c 'echo $(( $(xprop -root _NET_ACTIVE_WINDOW | awk "{print \$NF}") ))'
  result "$first" 2
  expect_soon "$1 at the lock's name: the first window loses nothing" "01 02" hexbytes "$app/zuno.val"
  st=0; quit "$first" $firstpid || st=$?; expect_eq "$st" 0 "$1 at the lock's name: Escape ends it at once"
  close_all
}
lock() {
  lock_case rootlock "a root-owned file" 'as_root sh -c "printf 1234 >$app/zuno.val.lock && chmod 644 $app/zuno.val.lock"'
  lock_case linklock "a link" 'ln -s zuno.val.nowhere "$app/zuno.val.lock"'
  lock_case fifolock "a FIFO" 'mkfifo "$app/zuno.val.lock"'
  lock_case folderlock "a folder" 'mkdir "$app/zuno.val.lock"'
}

# --- no lock of any kind: the lock's name is a folder and the state folder cannot
# be opened (written, not read). Both windows run and say so.
nolock() {
  local app a b apid bpid
  app=$(newapp nolock); must mkdir "$app/zuno.val.lock"; give_to_user "$app"; must chmod 333 "$app"
  launch "$app" "$user_home"; a=$W; apid=$ZP
  launch "$app" "$user_home"; b=$W; bpid=$ZP
  if [[ -n "$a" && -n "$b" ]]; then
    ok "with no lock to be had the program still starts"
    [[ "$(panel_text "$b")" == "Not locked: no permission"* ]] && ok "and says so in the panel" \
      || fail "panel reads '$(panel_text "$b")'"
    # Side by side, so that each click reaches its own window.
    xdotool windowmove --sync "$b" 600 0 || fail "could not move the second window"
    result "$a" 4; result "$b" 5   # each saves on top of the other's change
    expect_soon "two windows without a lock still lose nothing" "04 05" hexbytes "$app/zuno.val"
    quit "$a" $apid || true; quit "$b" $bpid || true
  else
    fail "a window did not appear without a lock"
  fi
  close_all
}

# --- closing with results not saved, on a full disk
unsaved() {
  local app M
  mnt="$tmp/disk"; mkdir -p "$mnt"
  if as_root mount -t tmpfs -o "size=4m,uid=$(id -u),gid=$(id -g)" tmpfs "$mnt"; then
    app=$(newapp quit); must ln -s "$mnt/zuno.val" "$app/zuno.val"
    printf '\x01\x02\x03' >"$mnt/zuno.val"
    launch "$app"
    dd if=/dev/zero of="$mnt/filler" bs=64k 2>/dev/null || true   # fails once the disk is full
    expect_eq "$(df --output=avail "$mnt" | tail -1 | tr -d ' ')" 0 "the small disk is full"
    result "$W" 5; result "$W" 6
    wait_for starts_with "$W" "Not saved: disk full" && ok "the panel says the results are not saved" \
      || fail "panel reads '$(panel_text "$W")'"
    press "$W" Escape
    if M=$(find_window "$ASK"); then
      ok "Escape with results not saved asks first"
      expect_eq "$(copy_view "$M" 150 30)" "2 results are not saved: disk full. They are lost if you quit now." \
        "it says how many and why"
      press "$M" Escape
      wait_gone "$ASK" && kill -0 $ZP 2>/dev/null && ok "Escape there is Stay: the program goes on" \
        || fail "the program did not stay"
      must wmctrl -i -c "$W"
      M=$(find_window "$ASK") && ok "the close box asks too" || fail "the close box did not ask"
      press "$M" Return
      wait_gone "$ASK" && kill -0 $ZP 2>/dev/null && ok "Return is Stay" || fail "Return did not stay"
    else
      fail "Escape with results not saved did not ask"
    fi
    must rm -f "$mnt/filler"
    st=0; quit "$W" $ZP || st=$?; expect_eq "$st" 0 "once there is room, Escape saves and ends with status 0"
    expect_eq "$(hexbytes "$mnt/zuno.val")" "01 02 03 05 06" "the results entered on the full disk are saved"

    launch "$app"
    dd if=/dev/zero of="$mnt/filler" bs=64k 2>/dev/null || true   # until the disk is full
    result "$W" 7
    wait_for starts_with "$W" "Not saved" || fail "the save did not fail"
    must wmctrl -i -c "$W"
    if M=$(find_window "$ASK"); then
      click "$M" 315 102   # Quit anyway
      st=0; wait_exit $ZP || st=$?; expect_eq "$st" 0 "\"Quit anyway\" ends the program with status 0"
    else
      fail "the close box did not ask"
    fi
    expect_eq "$(hexbytes "$mnt/zuno.val")" "01 02 03 05 06" "the file keeps what was saved"
    as_root umount "$mnt" && mnt=""
  else
    fail "cannot mount a small tmpfs (needs root or sudo)"
  fi
}

# --- a change made by another program is never written over
outside() {
  local app
  app=$(newapp outside); printf '\x01\x02\x03\x04\x05\x06' >"$app/zuno.val"
  launch "$app"
  must cp "$app/zuno.val" "$tmp/backup"
  click "$W" $CLEAR_AT; result "$W" 9
  expect_soon "clear, then 9" "09" hexbytes "$app/zuno.val"
  must cp "$tmp/backup" "$app/zuno.val"   # the backup restored while the program runs
  result "$W" 10
  expect_soon "the restored backup is kept, the click added on top" "01 02 03 04 05 06 0a" hexbytes "$app/zuno.val"
  wait_for starts_with "$W" "Reloaded: the results file was changed by another program" \
    && ok "the panel says the file was read again" || fail "panel reads '$(panel_text "$W")'"
  expect_eq "$(column_text "$W")" "10 6 5 4 3 2 1" "the column shows the history read again"
  printf '\x0c' >>"$app/zuno.val"     # another program appends 12
  click "$W" $DEL_AT
  expect_soon "\"del.\" removes the file's own last result" "01 02 03 04 05 06 0a" hexbytes "$app/zuno.val"
  printf '\xff\x01' >"$app/zuno.val"  # bytes that are not results
  result "$W" 3
  expect_soon "a file that cannot be decoded is set aside first" "ff 01" hexbytes "$app/zuno.val.bad"
  expect_eq "$(hexbytes "$app/zuno.val")" "01 03" "its results are kept, the click added"
  result "$W" 4
  wait_for starts_with "$W" "Reloaded" && fail "the note outlives the next change" || ok "the note goes at the next change"
  st=0; quit "$W" $ZP || st=$?; expect_eq "$st" 0 "nothing unsaved: Escape ends it at once"
}

# --- a copied program with no results beside it uses the player's own
copied() {
  local home
  home=$(mktemp -d -p "$tmp"); must mkdir -p "$home/bin" "$home/.local/state/zuno"
  must cp "$ZUNO" "$home/bin/zuno"; printf '\x01\x02' >"$home/.local/state/zuno/zuno.val"
  (($(id -u) == 0)) && must chown -R nobody:nogroup "$home"
  launch "$home/bin" "$home"
  expect_eq "$(column_text "$W")" "2 1" "the player's own history shows"
  result "$W" 5
  expect_soon "and goes on in the player's own file" "01 02 05" hexbytes "$home/.local/state/zuno/zuno.val"
  quit "$W" $ZP || true
  [[ -e "$home/bin/zuno.val" ]] && fail "a new file was made beside the copy" || ok "no file is made beside the copy"
}

# --- only the program's own temporaries, of programs that are gone, are removed
temporaries() {
  local app dead name
  app=$(newapp temporaries)
  true & dead=$!; wait $dead
  for name in tmp tmp.backup-2024 "tmp.$dead" "tmp.$dead.2" "tmp.$$" "tmp.${dead}x"; do
    printf x >"$app/zuno.val.$name"
  done
  launch "$app"
  expect_eq "$(cd "$app" && ls zuno.val.tmp* | sort | tr '\n' ' ')" \
    "$(printf '%s\n' zuno.val.tmp zuno.val.tmp.backup-2024 "zuno.val.tmp.$$" "zuno.val.tmp.${dead}x" | sort | tr '\n' ' ')" \
    "only the temporaries of a program that is gone are removed"
  quit "$W" $ZP || true
}

# --- a state path that is a file is named as such
reason() {
  local app
  app=$(newapp xdg); must chmod 555 "$app"; printf x >"$tmp/afile"
  launch "$app" "$user_home" XDG_STATE_HOME="$tmp/afile"
  wait_for starts_with "$W" "Not saved: not a folder" && ok "a state path that is a file: \"not a folder\"" \
    || fail "panel reads '$(panel_text "$W")'"
  quit "$W" $ZP || true
}

# ONLY=PART runs that part alone.
for part in lock nolock unsaved outside copied temporaries reason; do
  [[ -z "${ONLY:-}" || "$ONLY" == "$part" ]] && $part
done
finish
