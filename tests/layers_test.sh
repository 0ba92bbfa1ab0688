#!/usr/bin/env bash
# The layers, bottom up: engine, state and chart (no toolkit, no display), then
# session (the program's rules, still no toolkit), then gui (the toolkit's
# pieces, over the chart's arithmetic alone), then app. A file may include its
# own layer and those below, never one above.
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
check gui 'app/|session/|state/|engine/'

# No circle of files: a header and its source count as one piece, and no piece
# may reach itself again through the ones it includes.
python3 - <<'PY' || fail=1
import os, re, sys
deps = {}
for top in ("engine", "state", "chart", "session", "gui", "app"):
    for folder, _, names in os.walk(top):
        for name in names:
            if name.endswith((".h", ".cpp", ".inc")):
                path = os.path.join(folder, name)
                piece = os.path.splitext(path)[0]
                for line in open(path, encoding="utf-8"):
                    m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
                    if m and os.path.splitext(m.group(1))[0] != piece:
                        deps.setdefault(piece, set()).add(os.path.splitext(m.group(1))[0])
state, circles = {}, []
def visit(u, path):
    state[u] = 1
    path.append(u)
    for v in sorted(deps.get(u, ())):
        if state.get(v) == 1:
            circles.append(path[path.index(v):] + [v])
        elif not state.get(v):
            visit(v, path)
    path.pop()
    state[u] = 2
for u in sorted(deps):
    if not state.get(u):
        visit(u, [])
for c in circles:
    print("FAIL circle: " + " -> ".join(c))
if not circles:
    print("ok   - no circle of files")
sys.exit(1 if circles else 0)
PY
exit "$fail"
