#!/usr/bin/env bash
# The press measurement's reading of the press clock's log (bench/press_latency.awk):
# which swap answers a press (a new tooltip or a new picture), presses timed from
# the server's stamp, the setting up skipped, the summary's ranks, a held key's
# repeats and what comes after its release, and presses it cannot time failing
# the measurement.
set -euo pipefail
awkFile="$(dirname "$0")/../bench/press_latency.awk"
fail=0

# check NAME PRESSES STATUS EXPECTED LOG: the reading of LOG exits with STATUS
# and prints EXPECTED on stdout. PRESSES "key" reads a held M (keysym 6d).
check() {
  local got status=0 how=(-v presses="$2")
  [[ "$2" == key ]] && how=(-v key=6d)
  got=$(printf '%s\n' "$5" | awk "${how[@]}" -f "$awkFile" 2>/dev/null) || status=$?
  if [[ "$got" == "$4" && "$status" == "$3" ]]; then
    echo "ok   - $1"
  else
    echo "FAIL - $1: status $status, printed:"; echo "$got"; echo "expected status $3 and:"; echo "$4"
    fail=1
  fi
}

# Log lines: release NS XMS; keypress|keyrelease NS XMS KEYSYM; swap NS PICTURE;
# tip NS WIDGET HASH. NS in ns, XMS the server's ms on the same clock.

# Clicks 1 s apart, each read 10 ms after it came. Press 1: a swap of the old
# picture first (a repaint as the search starts), then its answer: a new tip and
# a new picture at 1.190 s (190.0 ms after the click at 1.000 s). Press 2: the
# answer shows a new tooltip over the same picture (250.0 ms, not over 250).
# Press 3: a new picture, the tooltips as before (250.1 ms). Press 4: 90.0 ms.
# Before the start line, the picture shown.
fourPresses='swap 5 aa
start
release 1010000000 1000
swap 1020000000 aa
tip 1180000000 up u1
tip 1180000000 down d1
swap 1190000000 bb
swap 1500000000 bb
release 2010000000 2000
tip 2240000000 up u2
swap 2250000000 bb
release 3010000000 3000
tip 3200000000 up u2
swap 3250100000 cc
release 4010000000 4000
swap 4090000000 dd'

check "the first swap showing something new answers a press, timed from the server's stamp" 4 0 \
"190.0 250.0 250.1 90.0
median 250.0 ms, p90 250.1 ms, max 250.1 ms, 1 of 4 over 250 ms" "$fourPresses"

check "what comes before the last start line is skipped" 4 0 \
"190.0 250.0 250.1 90.0
median 250.0 ms, p90 250.1 ms, max 250.1 ms, 1 of 4 over 250 ms" "tip 1 up u0
release 3 0
start
release 4 0
$fourPresses"

check "a swap of the picture shown before is no answer" 1 1 \
"missing" "swap 5 aa
start
release 1000000000 1000
swap 1100000000 aa"

# Clicks queued behind a search: the k-th answer answers the k-th click, even
# when a click is read after an answer meant for the one before it.
check "clicks come in while a search runs: each is answered in turn" 3 0 \
"300.0 450.0 480.0
median 450.0 ms, p90 480.0 ms, max 480.0 ms, 3 of 3 over 250 ms" "start
release 1000000000 1000
tip 1290000000 up u1
release 1291000000 1150
swap 1300000000 bb
tip 1590000000 up u2
release 1591000000 1300
swap 1600000000 bb
tip 1770000000 up u3
swap 1780000000 bb"

check "the stamp is placed by the read time across the server's 32-bit wrap" 1 0 \
"200.0
median 200.0 ms, p90 200.0 ms, max 200.0 ms, 0 of 1 over 250 ms" "start
release 4294967396000000 4294967196
tip 4294967396000000 up u1
swap 4294967396000000 bb"

check "releases after the presses are the script's own" 1 0 \
"300.0
median 300.0 ms, p90 300.0 ms, max 300.0 ms, 1 of 1 over 250 ms" "start
release 1000000000 1000
swap 1300000000 bb
release 2000000000 2000"

check "a press with no answer after it fails the measurement" 3 1 \
"180.0 missing missing" "start
release 1000000000 1000
swap 1180000000 bb
release 2000000000 2000
swap 2090000000 bb
release 3000000000 3000"

check "more answers than presses fail the measurement" 1 1 \
"180.0" "start
release 1000000000 1000
swap 1180000000 bb
swap 2180000000 cc"

check "an event not stamped on the log's clock fails the measurement, printing nothing" 1 1 \
"" "start
release 1000000000 5000000
swap 1180000000 bb"

check "a line it does not know fails the measurement" 1 1 \
"180.0" "start
release 1000000000 1000
swap 1180000000 bb
swap"

# A held M: pressed at 1.000 s (other keys ignored), repeats (each after a
# release of the same time) at 1.500 s, 1.540 s and 1.580 s, released at
# 1.600 s. The program reads the first press at once and searches; the repeats
# of 1.500 and 1.540 s are read at 1.700 s, after the search that ended at
# 1.690 s, and both answered by the next one, shown at 1.900 s; the last repeat,
# read at 1.900 s, is answered at 2.100 s: three answers end after the release
# (the search running at it, and two more), the last 500 ms after it.
held='start
keypress 1000000000 1000 6d
keypress 1001000000 1001 ffe3
tip 1190000000 up u1
swap 1200000000 bb
tip 1690000000 up u2
swap 1695000000 cc
keyrelease 1700000000 1500 6d
keypress 1700000000 1500 6d
keyrelease 1700000000 1540 6d
keypress 1700000000 1540 6d
tip 1890000000 up u3
swap 1900000000 cc
keyrelease 1900000000 1580 6d
keypress 1900000000 1580 6d
tip 2090000000 up u4
swap 2100000000 dd
keyrelease 2100000000 1600 6d
release 2200000000 2200'

check "a held key: each press answered by the first search that ended after it was read; the backlog after the release" key 0 \
"200.0 400.0 360.0 520.0
median 400.0 ms, p90 520.0 ms, max 520.0 ms, 3 of 4 over 250 ms
held: 4 presses, 4 answers, 0 unanswered; after the release 3 answers, the last 500.0 ms after it" "$held"

check "a repeat read after the last search is counted, not timed" key 0 \
"200.0 none
median 200.0 ms, p90 200.0 ms, max 200.0 ms, 0 of 1 over 250 ms
held: 2 presses, 1 answers, 1 unanswered; after the release 0 answers, the last 0.0 ms after it" "start
keypress 1000000000 1000 6d
tip 1190000000 up u1
swap 1200000000 bb
keyrelease 1300000000 1300 6d
keypress 1300000000 1300 6d
keyrelease 1400000000 1400 6d"

check "a held key never released fails the measurement" key 1 \
"200.0" "start
keypress 1000000000 1000 6d
swap 1200000000 bb"

exit "$fail"
