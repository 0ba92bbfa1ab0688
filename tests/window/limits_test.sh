#!/usr/bin/env bash
# The program at the edge of its memory: under an address-space limit too
# tight for the GL driver the chart says so and the rest works; a 55 MB file
# of 20 million results dropped under ulimit -v is pasted whole or refused
# whole, never half, and the click after it, an undo and the end are sound;
# the same under a cgroup memory limit (skipped where the machine gives none),
# where a clipboard too large for it is refused before it is read.
# Usage: limits_test.sh ZUNO DND_SOURCE
source "$(dirname "$0")/lib.sh"
ZUNO=$1
DND=$2

start_x
tmp=$(mktemp -d); group=""
on_exit 'rm -rf "$tmp"'
on_exit '[[ -z "$group" ]] || rmdir "$group" 2>/dev/null || true'
chmod 755 "$tmp"
app=$(program_copy "$ZUNO")

# launch PREFIX...: the program started through PREFIX (a shell line that
# ends in exec); sets ZP and W.
launch() {
  printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e' >"$app/zuno.val"
  (cd "$app" && eval "$1 ./zuno") 2>"$tmp/stderr" & ZP=$!; track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "$2: no window ($(tail -3 "$tmp/stderr"))"; return 1; }
  settled "$W"
}
size() { stat -c %s "$app/zuno.val"; }
# answered: the program ended, or the panel says what came of the paste. Keys
# that arrive while a transfer runs are dropped, so a probe of the panel cut in
# two by the transfer's end may copy the whole history instead of the panel's
# text: a history too large for the clipboard then says "Not copied".
answered() { ! alive || [[ "$(panel_text "$W")" == *"asted"* || "$(panel_text "$W")" == "Not copied: "* ]]; }
alive() { kill -0 $ZP 2>/dev/null; }
newest() { column_text "$W" | awk '{ print $1 }'; }
count() { panel_text "$W" | sed -n 's/.*Count: \([0-9]*\).*/\1/p'; }
# white_in_chart FILE: pixels of the chart's area that are white (the message's letters).
white_in_chart() {
  "$CONVERT" "$1" -crop 250x200+0+0 +repage txt:- 2>/dev/null |
    awk -F'[(),]' 'NR > 1 && $2 > 240 && $3 > 240 && $4 > 240 { n++ } END { print n + 0 }'
}

# --- GL that cannot load: the chart says so, the rest works
# (at 225 and 230 MB the driver once loaded and then ended the program)
for kb in 200000 150000 230400 235520; do
  launch "ulimit -v $kb && exec" "ulimit -v $kb" || continue
  shot "$W" "$tmp/nogl.png"
  (($(white_in_chart "$tmp/nogl.png") > 30)) && ok "ulimit -v $kb: the chart says OpenGL is not available" \
    || fail "ulimit -v $kb: no message in the chart"
  result "$W" 5
  expect_soon "ulimit -v $kb: a click is saved" 31 size || true
  escape "$W"; st=0; wait_exit $ZP || st=$?
  expect_eq "$st" 0 "ulimit -v $kb: Escape ends it"
done
# With room for the driver, the chart is GL's: no message. (Fewer than 24
# results, so that GL draws nothing either: from 24 on, before a split is shown,
# its own line says that the middle button shows one.)
launch "truncate -s 10 zuno.val && exec" "no limit" && {
  shot "$W" "$tmp/gl.png"
  expect_eq "$(white_in_chart "$tmp/gl.png")" 0 "without a limit the chart is drawn by GL"
  kill $ZP; st=0; wait_exit $ZP || st=$?
  ((st != 124)) || fail "no limit: the program did not end on SIGTERM"
}

# --- 20 million results dropped as a file
# big_text N: $big holds N results, the last of them $last.
big_text() {
  big="$tmp/big$1.txt"; bign=$1; last=$(( ($1 - 1) % 37 ))
  [[ -f "$big" ]] || awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) print i % 37 }' >"$big"
}
big_text 20000000

# big_drop WHAT PREFIX [paste [OUTCOME]]: $big dropped (or with paste, its
# text pasted from the clipboard), then a click, Ctrl+Z and Escape, each
# checked against the file and the panel. Pasted whole or refused whole; with
# OUTCOME "whole", or the panel's first words, only that.
big_drop() {
  local what=$1 want=${4:-} n st
  launch "$2" "$what" || return 0
  if [[ "${3:-}" == paste ]]; then
    xclip -i -selection clipboard <"$big" >/dev/null 2>&1 || fail "$what: xclip did not take the text"
    xdotool key --window "$W" ctrl+v
  else
    "$DND" "$W" 100 100 text/uri-list "file://$big" || fail "$what: the drop was refused"
  fi
  wait_for answered || true
  if ! alive; then st=0; wait $ZP || st=$?; fail "$what: the program ended (status $st)"; return; fi
  local panel; panel=$(panel_text "$W")
  n=$(size)
  case "$n:$panel" in
    "$((bign + 30)):Pasted: $bign results"* | "$((bign + 30)):Not copied: "*) [[ -z "$want" || "$want" == whole ]] && ok "$what: pasted whole" \
      || fail "$what: pasted whole, not refused with '$want'" ;;
    "30:Not pasted: "*) [[ -z "$want" || "$panel" == "$want"* ]] && ok "$what: refused whole (${panel%%.*})" \
      || fail "$what: refused (${panel%%.*}), not ${want/#whole/pasted whole}" ;;
    *) fail "$what: the file holds $n results and the panel reads '${panel:0:120}'" ;;
  esac
  # (read from the file at start, the results are not counted on the panel before a change)
  expect_eq "$(newest)" "$( ((n == 30)) && echo 30 || echo $last)" "$what: the column shows what the file holds"
  result "$W" 5
  expect_soon "$what: the next click is applied and saved" $((n + 1)) size || true
  expect_eq "$(tail -c 1 "$app/zuno.val" | od -An -tx1 | tr -d ' ')" 05 "$what: the click is the file's last byte"
  # Ctrl+Z undoes the click; a second one the paste, when there was one and the memory allows.
  xdotool key --window "$W" ctrl+z ctrl+z
  settled "$W"
  n=$(size); panel=$(panel_text "$W")
  case "$n:$panel" in
    30:*|"$((bign + 30)):Not undone: not enough memory"*) ok "$what: Ctrl+Z undoes whole or not at all ($n)" ;;
    *) fail "$what: after Ctrl+Z the file holds $n results and the panel reads '${panel:0:120}'" ;;
  esac
  expect_eq "$(count)" "$n" "$what: after Ctrl+Z the panel counts what the file holds"
  escape "$W"; st=0; wait_exit $ZP || st=$?
  expect_eq "$st" 0 "$what: Escape then ends it with status 0, nothing unsaved"
}

for mb in ${LIMITS_MB:-540 580 600}; do big_drop "ulimit -v $mb MB" "ulimit -v $((mb * 1024)) && exec"; done
# The same text from the clipboard: read whole by the program's own reader first.
for mb in ${PASTE_MB:-580 680}; do
  big_drop "ulimit -v $mb MB, pasted" "ulimit -v $((mb * 1024)) && exec" paste
done

# --- a cgroup memory limit, where root may make one (v2, else v1)
# set_limit L: the group's memory limit (v1: with swap, which must stay at
# least the memory limit, so written before it and after it).
set_limit() {
  [[ -f "$group/memory.max" ]] && echo "$1" >"$group/memory.max"
  [[ -f "$group/memory.limit_in_bytes" ]] || return 0
  echo "$1" 2>/dev/null >"$group/memory.memsw.limit_in_bytes" || true
  echo "$1" >"$group/memory.limit_in_bytes"
  echo "$1" 2>/dev/null >"$group/memory.memsw.limit_in_bytes" || true
}
make_group() {
  local v2 v1
  v2=$(sed -n 's/^0:://p' /proc/self/cgroup)
  for base in "/sys/fs/cgroup$v2" "/sys/fs/cgroup/unified$v2"; do
    [[ -w "$base" && -f "$base/cgroup.subtree_control" ]] && grep -qw memory "$base/cgroup.subtree_control" 2>/dev/null || continue
    mkdir "$base/zuno-test-$$" 2>/dev/null || continue
    group="$base/zuno-test-$$"
    echo 300M >"$group/memory.max" && echo 0 >"$group/memory.swap.max" 2>/dev/null; return 0
  done
  v1=$(sed -n 's/^[0-9]*:\([^:]*,\)\{0,1\}memory\(,[^:]*\)\{0,1\}:\(.*\)/\3/p' /proc/self/cgroup)
  [[ -n "$v1" && -w "/sys/fs/cgroup/memory$v1" ]] || return 1
  mkdir "/sys/fs/cgroup/memory$v1/zuno-test-$$" 2>/dev/null || return 1
  group="/sys/fs/cgroup/memory$v1/zuno-test-$$"
  echo 300M >"$group/memory.limit_in_bytes" || return 1
  echo 300M >"$group/memory.memsw.limit_in_bytes" 2>/dev/null || true
}
if make_group; then
  in_group="echo \$BASHPID >'$group/cgroup.procs' && exec"
  for limit in 300M 200M; do
    set_limit $limit
    big_drop "a ${limit}B cgroup" "$in_group"
  done
  # 68 MB of text on the clipboard: in 100 MB the program's reader refuses it
  # before its buffer grows (read whole, it would take the program past the
  # limit, and the kernel would end it); in 1 GB it is pasted whole.
  big_text 25000000
  set_limit 100M
  big_drop "a 100MB cgroup, 68 MB pasted" "$in_group" paste "Not pasted: not enough memory"
  set_limit 1G
  big_drop "a 1GB cgroup, 68 MB pasted" "$in_group" paste whole
  if [[ -f "$group/memory.oom_control" ]]; then
    grep -q 'oom_kill 0' "$group/memory.oom_control" && ok "the cgroup killed nothing" \
      || fail "the cgroup's OOM killer struck: $(tr '\n' ' ' <"$group/memory.oom_control")"
  elif [[ -f "$group/memory.events" ]]; then
    grep -q 'oom_kill 0' "$group/memory.events" && ok "the cgroup killed nothing" \
      || fail "the cgroup's OOM killer struck: $(tr '\n' ' ' <"$group/memory.events")"
  fi
else
  echo "skip - no cgroup memory limit can be made here (needs root and a writable memory controller)"
fi

finish
