# Each press's latency from the press clock's log (pressClock.cpp): the end of
# the last swap after its release and before the next release, less the
# release, in ms. What comes before the last "start" line is the setting up.
# Usage: awk -v presses=N -f press_latency.awk LOG
# Prints the latencies in press order on one line ("missing" for a press with
# no release or no swap after it), then their median, p90 and max and how many
# were over 250 ms. A missing press, or more releases than presses, means the
# measurement failed: that is said on stderr, with no summary and status 1.
$1 == "start" { n = 0; split("", rel); split("", swap); next }
$1 == "release" && NF == 2 { rel[++n] = $2; next }
$1 == "swap" && NF == 2 { if (n) swap[n] = $2; next }
{ printf "line %d not understood: %s\n", NR, $0 > "/dev/stderr"; bad = 1 }

# As bench/zuno_bench.cpp's quantile: the sorted value at the rounded rank.
function quantile(q) { return ms[int(q * (m - 1) + 0.5) + 1] }

END {
  if (n > presses) { printf "%d releases for %d presses\n", n, presses > "/dev/stderr"; bad = 1 }
  line = ""; m = 0; missing = 0
  for (i = 1; i <= presses; i++) {
    if (i <= n && (i in swap)) { ms[++m] = (swap[i] - rel[i]) / 1e6; text = sprintf("%.1f", ms[m]) }
    else { text = "missing"; missing++ }
    line = line (i > 1 ? " " : "") text
  }
  print line
  if (missing) { printf "%d of %d presses missing: no swap after a release\n", missing, presses > "/dev/stderr"; bad = 1 }
  if (bad) exit 1
  over = 0
  for (i = 1; i <= m; i++) if (ms[i] > 250) over++
  for (i = 2; i <= m; i++) {
    v = ms[i]
    for (j = i - 1; j >= 1 && ms[j] > v; j--) ms[j + 1] = ms[j]
    ms[j + 1] = v
  }
  printf "median %.1f ms, p90 %.1f ms, max %.1f ms, %d of %d over 250 ms\n", quantile(0.5), quantile(0.9), quantile(1), over, presses
}
