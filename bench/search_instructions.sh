#!/usr/bin/env bash
# Instructions per judged candidate, counted by callgrind: zuno_searchcount
# runs 50 and then 150 searches on the same seen set (ENTRIES keys, or filled
# to a bound of MIB), and the difference of the two runs' instruction totals
# over the difference of their judged counts is printed. Valgrind runs the
# AVX2 path at most (it does not emulate AVX-512).
# Usage: search_instructions.sh SEARCHCOUNT ENTRIES | search_instructions.sh SEARCHCOUNT --bound MIB
set -euo pipefail
(($# == 2 || $# == 3)) || { echo "usage: search_instructions.sh SEARCHCOUNT ENTRIES | SEARCHCOUNT --bound MIB" >&2; exit 2; }
prog=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
declare -A total judged
for n in 50 150; do
  out=$(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$dir/$n.out" "$prog" "$@" "$n" 2>"$dir/$n.err") \
    || { cat "$dir/$n.err" >&2; exit 1; }
  echo "$n searches: $out"
  judged[$n]=${out##*judged }
  total[$n]=$(awk '/^(summary|totals):/ {print $2; exit}' "$dir/$n.out")
done
awk -v t1="${total[50]}" -v t2="${total[150]}" -v j1="${judged[50]}" -v j2="${judged[150]}" \
  'BEGIN { printf "instructions per judged candidate: %.1f (%d over %d)\n", (t2 - t1) / (j2 - j1), t2 - t1, j2 - j1 }'
