#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time each, starting from the
# seed corpus (a working copy of it grows in the build folder). A crash or a
# failed check fails the run; the input that did it stays in BUILD/fuzz/crashes.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS_EACH]
set -uo pipefail
build=$1
seconds=${2:-40}
here=$(cd "$(dirname "$0")" && pwd)
crashes=$build/fuzz/crashes
mkdir -p "$crashes"
status=0
for name in paste load reload undo; do
  target=$build/fuzz/${name}_fuzz
  if [[ ! -x $target ]]; then echo "FAIL - $target was not built"; status=1; continue; fi
  corpus=$build/fuzz/corpus/$name
  mkdir -p "$corpus"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=0 \
       -artifact_prefix="$crashes/$name-" "$corpus" "$here/corpus/$name" >"$build/fuzz/$name.log" 2>&1; then
    echo "ok   - $name fuzzed for ${seconds}s: $(grep -c '' < <(ls "$corpus")) inputs in its corpus"
  else
    echo "FAIL - $name: $(grep -m1 -E 'ERROR|check failed|deadly signal' "$build/fuzz/$name.log")"
    echo "       input kept in $(ls -t "$crashes"/$name-* 2>/dev/null | head -1); log $build/fuzz/$name.log"
    status=1
  fi
done
exit $status
