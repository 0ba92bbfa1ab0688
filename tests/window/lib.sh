# Shared helpers for the window tests: a private Xvfb, xdotool, pixels, checks.
# Source it, then call start_x. Every check prints one line; finish prints the
# totals and sets the exit status.
set -u

PASSED=0
FAILED=0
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
  ((FAILED == 0))
}

cleanup() {
  local p
  for p in "${_pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

# start_x [-extension GLX]: a private X server on a free display, exported as
# DISPLAY; with GLX unless told otherwise. -noreset: by default the server
# resets when its last client leaves and refuses whoever connects meanwhile, so
# an xdotool search ending just as the program connects made its start fail.
start_x() {
  local glx=(+extension GLX)
  (($#)) && glx=("$@")
  local fifo; fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 "${glx[@]}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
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
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.05 click "${4:-1}"
}

# settle: lets the program handle what was sent (a round trip through the server).
settle() { sleep "${1:-0.3}"; }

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
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$home" "$@"
  else
    env HOME="$home" "$@"
  fi
}

# give_to_user DIR...: makes folders belong to the user that as_user runs as.
give_to_user() { (($(id -u) == 0)) && chown nobody:nogroup "$@"; return 0; }

# as_root CMD...: CMD as root (through sudo for an ordinary user).
as_root() { if (($(id -u) == 0)); then "$@"; else sudo "$@"; fi; }
