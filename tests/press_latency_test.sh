#!/usr/bin/env bash
# The press measurement's reading of the press clock's log (bench/press_latency.awk):
# which swap ends a press, the setting up skipped, the summary's ranks, and
# presses it cannot time failing the measurement.
set -euo pipefail
awkFile="$(dirname "$0")/../bench/press_latency.awk"
fail=0

# check NAME PRESSES STATUS EXPECTED LOG: the reading of LOG exits with STATUS
# and prints EXPECTED on stdout.
check() {
  local got status=0
  got=$(printf '%s\n' "$5" | awk -v presses="$2" -f "$awkFile" 2>/dev/null) || status=$?
  if [[ "$got" == "$4" && "$status" == "$3" ]]; then
    echo "ok   - $1"
  else
    echo "FAIL - $1: status $status, printed:"; echo "$got"; echo "expected status $3 and:"; echo "$4"
    fail=1
  fi
}

# Presses 1 s apart, times in ns: 180.5 ms (two swaps, the last counts),
# 250.0 ms (not over 250), 250.1 ms, 90.0 ms.
fourPresses='release 1000000000
swap 1100000000
swap 1180500000
release 2000000000
swap 2250000000
release 3000000000
swap 3250100000
release 4000000000
swap 4090000000'

check "the last swap before the next release ends a press; median and p90 at the rounded rank" 4 0 \
"180.5 250.0 250.1 90.0
median 250.0 ms, p90 250.1 ms, max 250.1 ms, 1 of 4 over 250 ms" "$fourPresses"

check "what comes before the last start line is skipped, a swap before any release too" 4 0 \
"180.5 250.0 250.1 90.0
median 250.0 ms, p90 250.1 ms, max 250.1 ms, 1 of 4 over 250 ms" "release 1
swap 2
start
release 3
start
swap 5
$fourPresses"

check "one press" 1 0 \
"300.0
median 300.0 ms, p90 300.0 ms, max 300.0 ms, 1 of 1 over 250 ms" "start
release 1000000000
swap 1300000000"

check "a press with no swap after its release fails the measurement" 3 1 \
"180.0 missing 90.0" "start
release 1000000000
swap 1180000000
release 2000000000
release 3000000000
swap 3090000000"

check "a press whose release never came fails the measurement" 2 1 \
"180.0 missing" "start
release 1000000000
swap 1180000000"

check "more releases than presses fail the measurement" 1 1 \
"180.0" "start
release 1000000000
swap 1180000000
release 2000000000
swap 2180000000"

check "a line it does not know fails the measurement" 1 1 \
"180.0" "start
release 1000000000
swap 1180000000
swap"

exit "$fail"
