# Shared helpers for the window tests: a private Xvfb, xdotool, pixels, checks.
# Source it, then call start_x. Every check prints one line; finish prints the
# totals and sets the exit status.
set -Eeuo pipefail
# A command that fails outside a check ends the test, saying where.
_on_error() {
  local status=$? i where=""
  for ((i = 1; i < ${#BASH_SOURCE[@]}; i++)); do where+=" ${BASH_SOURCE[i]##*/}:${BASH_LINENO[i - 1]}"; done
  echo "FAIL - $BASH_COMMAND exited $status, at$where" >&2
}
trap _on_error ERR

# The main window's title, as a search for it.
TITLE='^Zuno 14\.3$'

PASSED=0
FAILED=0
# A per-user state folder of the tests' own: a copy of the program with no
# results beside it would otherwise read and write the tester's own results.
_state_home=$(mktemp -d)
export XDG_STATE_HOME=$_state_home
# The window is drawn at 1 unless a test asks otherwise.
unset ZUNO_SCALE GDK_SCALE
CONVERT=/usr/bin/convert   # the real ImageMagick, whatever else is first in PATH
IMPORT=/usr/bin/import
_pids=()

ok()   { PASSED=$((PASSED + 1)); echo "ok   - $*"; }
fail() { FAILED=$((FAILED + 1)); echo "FAIL - $*"; }

# expect_eq ACTUAL EXPECTED MESSAGE
expect_eq() {
  if [[ "$1" == "$2" ]]; then ok "$3"; else fail "$3: got '$1', expected '$2'"; fi
}

finish() {
  echo "$PASSED passed, $FAILED failed"
  trap - ERR
  if ((FAILED == 0)); then exit 0; else exit 1; fi
}

# on_exit CMD: runs CMD when the test ends, once the processes it started are
# gone, and before the commands given earlier (so every helper and test adds
# its own cleanup without replacing another's).
_on_exit=()
on_exit() { _on_exit=("$1" "${_on_exit[@]}"); }
_run_exit() {
  local status=$? cmd
  cleanup
  for cmd in "${_on_exit[@]}"; do eval "$cmd" || true; done
  return "$status"
}
trap _run_exit EXIT
on_exit 'rm -rf "$_state_home"'

# cleanup: ends every process started with track (and the X server).
cleanup() {
  local p
  for p in "${_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

# program_copy ZUNO: a new folder, removed at the end, holding a copy of the
# program as zuno (so that its results file is the test's own).
# (Called as $(program_copy ...), in a subshell: the folder goes under one made
# here, whose removal is already arranged.)
_scratch=$(mktemp -d); chmod 755 "$_scratch"
on_exit 'rm -rf "$_scratch"'
program_copy() {
  local dir; dir=$(mktemp -d -p "$_scratch")
  cp "$1" "$dir/zuno"
  echo "$dir"
}

# start_x [-extension GLX]: a private X server on a free display, exported as
# DISPLAY; with GLX unless told otherwise; its screen is SCREEN_SIZE (by
# default 1280x1024). -noreset: by default the server
# resets when its last client leaves and refuses whoever connects meanwhile, so
# an xdotool search ending just as the program connects made its start fail.
start_x() {
  local glx=(+extension GLX)
  (($#)) && glx=("$@")
  local fifo; fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1280x1024}x24" "${glx[@]}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  _pids+=($!)
  local d; read -r d <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$d"
}

# start_wm: openbox on the private display, once it manages windows. A window
# mapped while the window manager is still starting can be left unmapped.
start_wm() {
  openbox >/dev/null 2>&1 &
  _pids+=($!)
  local i
  for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  return 1
}

# xdotool: the real one, less the one line it prints on stderr when the X
# server reports the root window (1) as focused, which is what Xvfb without a
# window manager does; other messages pass through.
_focusNoise='XGetInputFocus returned the focused window of 1. This is likely a bug in the X server.'
xdotool() {
  local st
  { command xdotool "$@" 2>&1 >&3 3>&- | { grep -vxF "$_focusNoise" >&2 || true; }; st=${PIPESTATUS[0]}; } 3>&1
  return "$st"
}

# track PID: killed at exit if still running.
track() { _pids+=("$1"); }

# find_window TITLE_REGEX: the id of a visible window with that title (waits up to 10 s).
find_window() {
  local i id
  for i in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# window_of PID TITLE_REGEX: the id of the visible window of that process with
# that title, once there is one (false after DEADLINE seconds).
window_of() {
  local id end=$((SECONDS + DEADLINE))
  while :; do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    ((SECONDS >= end)) && return 1
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
}

# wait_gone TITLE_REGEX: true once no visible window has that title (up to 10 s).
wait_gone() {
  local i
  for i in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# click WIN X Y [BUTTON]: a whole click at window coordinates.
click() {
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.05 click "${4:-1}" || fail "xdotool: no click at $2,$3"
}

# How long a wait for a state may take before it counts as never: generous,
# since a search holds the program up to 0.8 s and the tests run two at once.
DEADLINE=${DEADLINE:-20}

# wait_for CMD...: true as soon as CMD succeeds; false if it still fails after
# DEADLINE seconds.
wait_for() {
  local end=$((SECONDS + DEADLINE))
  while ! "$@" >/dev/null 2>&1; do
    ((SECONDS >= end)) && return 1
    sleep 0.05
  done
}

# expect_soon MESSAGE EXPECTED CMD...: passes once CMD prints EXPECTED; fails
# with what it last printed when DEADLINE passes first.
expect_soon() {
  local msg=$1 want=$2 got end=$((SECONDS + DEADLINE)); shift 2
  while :; do
    got=$("$@" 2>/dev/null)
    [[ "$got" == "$want" ]] && { ok "$msg"; return 0; }
    ((SECONDS >= end)) && { fail "$msg: got '$got', expected '$want'"; return 1; }
    sleep 0.05
  done
}

# set_clipboard TEXT: puts TEXT on the clipboard and returns once it is there
# (xclip takes the clipboard from a child it leaves running).
set_clipboard() {
  local end=$((SECONDS + DEADLINE))
  # xclip stays to serve the text until another client takes the clipboard:
  # it must not hold the output of a $(...) that waits for its end.
  printf '%s' "$1" | xclip -i -selection clipboard >/dev/null 2>&1 || return 1
  local got
  # (the dot keeps the text's own final line ends through the substitution)
  until got=$(xclip -o -selection clipboard 2>/dev/null; echo .) && [[ "${got%.}" == "$1" ]]; do
    ((SECONDS >= end)) && return 1
    sleep 0.02
  done
}

# copy_raw WIN X Y: the text of the view at (X, Y) as copied: the clipboard is
# emptied, the view's text selected and copied, and the copy awaited, so that
# an answer is also a round trip through the program.
copy_raw() {
  local marker="(copy pending $$ $RANDOM)" got end=$((SECONDS + DEADLINE))
  set_clipboard "$marker" || { echo "(clipboard not emptied)"; return 1; }
  # The click first: FLTK hands a pointer move to its widgets only once the
  # events queued with it are handled, so keys sent right behind a move would
  # still go to the view the pointer left; a release makes it look again.
  xdotool mousemove --window "$1" "$2" "$3" click 1 key --window "$1" ctrl+a ctrl+c ||
    { echo "(no keys)"; return 1; }
  while :; do
    got=$(xclip -o -selection clipboard 2>/dev/null)
    [[ "$got" != "$marker" ]] && break
    ((SECONDS >= end)) && { echo "(no copy)"; return 1; }
    sleep 0.05
  done
  printf '%s' "$got"
}
# copy_view WIN X Y: the same text on one line, runs of blanks made one.
copy_view() {
  local got; got=$(copy_raw "$@") || { echo "$got"; return 1; }
  tr -s ' \n' ' ' <<<"$got" | sed 's/^ //; s/ $//'
}

# The window's places at scale 1 (UP_AT, GRID_X, PANEL_BOX...), as the build
# wrote them from the program's own layout: ZUNO_LAYOUT names the file (ctest
# sets it), else it is looked for in the build tree beside the source tree.
# Without it a test that clicks stops at the first place it needs (set -u).
: "${ZUNO_LAYOUT:=$(dirname "${BASH_SOURCE[0]}")/../../build/tests/window/layout.sh}"
if [[ -f "$ZUNO_LAYOUT" ]]; then source "$ZUNO_LAYOUT"; fi

# panel_text WIN, column_text WIN: the status panel's and the history column's text.
panel_text() { copy_view "$1" $PANEL_AT; }
column_text() { copy_view "$1" $COLUMN_AT; }

# panel_head N: the first N characters of the panel of window $W.
panel_head() { panel_text "$W" | cut -c1-"$1"; }
# expect_file MESSAGE BYTES: $app/zuno.val comes to hold BYTES (hex, spaced).
expect_file() { expect_soon "$1" "$2" hexbytes "$app/zuno.val"; }

# settled WIN: returns once the program has handled everything sent to it before
# (a copy from the panel goes through its event queue behind them).
settled() { panel_text "$1" >/dev/null; }

# result_at N: the window coordinates of the result button of number N.
result_at() {
  if (($1 == 0)); then echo "$((GRID_X + 3 * CELL / 2)) $((CELL / 2))"
  else echo "$((GRID_X + ($1 - 1) % 3 * CELL + CELL / 2)) $((CELL + ($1 - 1) / 3 * CELL + CELL / 2))"; fi
}
# result WIN N: a click on the result button of number N.
result() { click "$1" $(result_at "$2"); }

# escape WIN: Escape to the window. When it ends the program the window is
# gone before the key's release and xdotool says so: the caller checks the
# program's end instead.
# (Sent to the focused window, xdotool goes through XTEST: a release it could not
# send would leave the key down for the next test, so it is released again.)
escape() {
  xdotool key --window "$1" Escape 2>/dev/null || true
  xdotool keyup Escape 2>/dev/null || true
}

# close_window WIN: the window's close box (WM_DELETE_WINDOW).
close_window() {
  if [[ -n "${WM_DELETE:-}" ]]; then "$WM_DELETE" "$1"; else wmctrl -i -c "$1"; fi
}


# shot WIN FILE: a screenshot of the window, GL content included.
shot() { timeout 20 "$IMPORT" -window "$1" "png:$2" 2>/dev/null; }

# pixel FILE X Y: the colour at (X, Y) as six hex digits, e.g. bbddbb.
pixel() {
  "$CONVERT" "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6 | tr 'A-F' 'a-f'
}

# hexbytes FILE: the file's bytes as space-separated hex ("" for an empty file).
hexbytes() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# wait_exit PID: the process's exit status, or 124 when it is still running after 10 s.
wait_exit() {
  local i
  for i in $(seq 100); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.1
  done
  return 124
}

# as_user HOME CMD...: runs CMD as an ordinary user with HOME as its home: user
# nobody when these tests run as root (root passes every permission check),
# otherwise the calling user, who is one already.
as_user() {
  local home=$1; shift
  if (($(id -u) == 0)); then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -u XDG_STATE_HOME HOME="$home" "$@"
  else
    env -u XDG_STATE_HOME HOME="$home" "$@"
  fi
}

# exec_as_user HOME CMD...: as_user, in place of the calling (sub)shell, so that
# `exec_as_user HOME CMD &` gives $! the program's own process id.
exec_as_user() {
  local home=$1; shift
  if (($(id -u) == 0)); then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups env -u XDG_STATE_HOME HOME="$home" "$@"
  else
    exec env -u XDG_STATE_HOME HOME="$home" "$@"
  fi
}

# give_to_user DIR...: makes folders belong to the user that as_user runs as.
give_to_user() { (($(id -u) == 0)) && chown nobody:nogroup "$@"; return 0; }

# as_root CMD...: CMD as root (through sudo for an ordinary user).
as_root() { if (($(id -u) == 0)); then "$@"; else sudo "$@"; fi; }
