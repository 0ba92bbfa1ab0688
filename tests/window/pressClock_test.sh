#!/usr/bin/env bash
# The press measurement from outside works on the built program: with the
# press clock preloaded, bench/press_latency.sh times every press and sums
# them up consistently. How long a press takes is the benchmark's business.
# Usage: pressClock_test.sh ZUNO SHIM
source "$(dirname "$0")/lib.sh"
ZUNO=$1
SHIM=$2
PRESSES=5

status=0
out=$(bash "$(dirname "$0")/../../bench/press_latency.sh" "$ZUNO" "$SHIM" $PRESSES 700 2>"$_scratch/stderr") || status=$?
expect_eq "$status" 0 "the measurement ends well"
[[ -s "$_scratch/stderr" ]] && sed 's/^/  stderr: /' "$_scratch/stderr"
expect_eq "$(wc -l <<<"$out")" 2 "two lines: the latencies and the summary"

read -ra latencies <<<"$(sed -n 1p <<<"$out")"
expect_eq "${#latencies[@]}" $PRESSES "one latency per press"
positive=0
for t in "${latencies[@]}"; do
  [[ "$t" =~ ^[0-9]+\.[0-9]$ ]] && awk -v t="$t" 'BEGIN { exit !(t > 0) }' && positive=$((positive + 1))
done
expect_eq "$positive" $PRESSES "every latency a positive number of ms"

summary=$(sed -n 2p <<<"$out")
re='^median ([0-9.]+) ms, p90 ([0-9.]+) ms, max ([0-9.]+) ms, ([0-9]+) of ([0-9]+) over 250 ms$'
if [[ "$summary" =~ $re ]]; then
  ok "summary line"
  median=${BASH_REMATCH[1]} p90=${BASH_REMATCH[2]} max=${BASH_REMATCH[3]}
  over=${BASH_REMATCH[4]} of=${BASH_REMATCH[5]}
  sorted=$(printf '%s\n' "${latencies[@]}" | sort -g)
  expect_eq "$of" $PRESSES "the summary counts every press"
  expect_eq "$over" "$(awk '$1 > 250' <<<"$sorted" | wc -l)" "the summary's count over 250 ms is the latencies'"
  expect_eq "$max" "$(tail -1 <<<"$sorted")" "the summary's max is the largest latency"
  grep -qxF "$median" <<<"$sorted" && grep -qxF "$p90" <<<"$sorted" \
    && awk -v a="$median" -v b="$p90" -v c="$max" 'BEGIN { exit !(a <= b && b <= c) }' \
    && ok "median and p90 are latencies, in order up to the max" \
    || fail "median $median, p90 $p90, max $max, for latencies: ${latencies[*]}"
else
  fail "summary line: '$summary'"
fi

finish
