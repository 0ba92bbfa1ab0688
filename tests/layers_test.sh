#!/usr/bin/env bash
# The layers, bottom up: engine, state and chart (no toolkit, no display), then
# session (the program's rules, still no toolkit), then gui, then app. A file may include its own layer and those below, never one above.
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
# check LAYER FORBIDDEN_REGEX: no #include in LAYER matches the regex.
check() {
  local hits
  hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" -r "$1" || true)
  if [[ -n "$hits" ]]; then
    echo "FAIL $1 reaches above itself:"; echo "$hits"; fail=1
  else
    echo "ok   - $1"
  fi
}
toolkit='FL/|GL/|X11/|gui/|app/'
check engine "$toolkit|session/|state/|chart/"
check state "$toolkit|session/|engine/|chart/"
check chart "$toolkit|session/|engine/|state/"
check session "$toolkit"
check gui 'app/|session/|state/'

# No circle of files: a header and its source count as one piece, and no piece
# may reach itself again through the ones it includes. tsort names every loop
# it has to break (on stderr, one piece a line after "input contains a loop").
pieces=$(grep -rE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
           --include='*.h' --include='*.cpp' --include='*.inc' engine state chart session gui app |
         sed -nE 's/^([^:]*)\.[a-z]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1 \2/p' |
         sed -E 's/\.[^./ ]*$//' | awk '$1 != $2' | sort -u)
loops=$( (tsort <<<"$pieces" 2>&1 >/dev/null || true) | awk '
  /input contains a loop/ { if (c != "") print "FAIL circle: " c " -> " first; c = ""; next }
  { sub(/^tsort: /, ""); if (c == "") { c = first = $0 } else c = c " -> " $0 }
  END { if (c != "") print "FAIL circle: " c " -> " first }')
if [[ -n "$loops" ]]; then
  echo "$loops"; fail=1
else
  echo "ok   - no circle of files"
fi
exit "$fail"
