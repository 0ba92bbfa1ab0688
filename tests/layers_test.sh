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
exit "$fail"
