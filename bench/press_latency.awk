# Each press's latency from the press clock's log (pressClock.cpp): from the
# press, as the X server stamped it, to the end of the swap that shows its
# answer, in ms. An answer is a swap that shows something new: a tooltip or the
# chart's picture differs from the swap before (every search renews both).
# What comes before the last "start" line is the setting up.
# Usage: awk -v presses=N -f press_latency.awk LOG            (clicks)
#        awk -v key=KEYSYM -f press_latency.awk LOG           (a held key, keysym in hex)
# Clicks: the first N button releases are the presses (later ones are the
# script's own), and the k-th answer answers the k-th press: every click is
# searched for. Prints the latencies in press order on one line ("missing" for
# a press with no answer), then their median, p90 and max and how many were
# over 250 ms. A missing answer, or more answers than presses, means the
# measurement failed: that is said on stderr, with no summary and status 1.
# A held key: its presses are the first press and the repeats; each is
# answered by the first answer whose search ended after the program read it
# (a program may answer many repeats with one search). Prints the latencies,
# the summary, then a line on the release: the answers after it, and how long
# after it the last one ended (the backlog). Presses left without an answer
# are counted, not failed: the key's release may end them. No answer at all
# fails the measurement.
function fail(text) { printf "%s\n", text > "/dev/stderr"; bad = 1 }
# The press's time in ns: the server's 32-bit ms, placed by the time it was
# read (Xvfb stamps events with the monotonic clock the log uses).
function pressNs(readNs, xms,   readMs, waited) {
  readMs = int(readNs / 1e6)
  waited = (readMs - xms) % 4294967296
  if (waited < 0) waited += 4294967296
  if (waited > 3600000) {
    fail(sprintf("line %d: event stamped %d ms before it was read: not the log's clock", NR, waited))
    clockBad = 1
  }
  return (readMs - waited) * 1e6
}
function shown(   w, s) { s = picture; for (w = 1; w <= widgets; w++) s = s " " tip[widget[w]]; return s }

BEGIN { clicks = (key == ""); if (clicks && presses + 0 < 1) { fail("presses not given"); exit 1 } }
$1 == "start" && NF == 1 { n = 0; a = 0; releaseAt = ""; split("", at); split("", readAt); split("", answer); split("", ended); next }
$1 == "release" && NF == 3 { if (clicks && n < presses) { at[++n] = pressNs($2, $3); readAt[n] = $2 } next }
$1 == "keypress" && NF == 4 { if (!clicks && $4 == key) { at[++n] = pressNs($2, $3); readAt[n] = $2 } next }
$1 == "keyrelease" && NF == 4 { if (!clicks && $4 == key) releaseAt = pressNs($2, $3); next }
$1 == "tip" && NF == 4 { if (!($3 in tip)) widget[++widgets] = $3; tip[$3] = $4; lastTip = $2; next }
$1 == "swap" && NF == 3 {
  picture = $3
  now = shown()
  if (now != before) { answer[++a] = $2; ended[a] = lastTip > lastSwap ? lastTip : $2 }
  before = now; lastSwap = $2
  next
}
{ fail(sprintf("line %d not understood: %s", NR, $0)) }

# As bench/zuno_bench.cpp's quantile: the sorted value at the rounded rank.
function quantile(q) { return ms[int(q * (m - 1) + 0.5) + 1] }

END {
  if (clockBad || (bad && !n)) exit 1
  line = ""; m = 0; missing = 0; j = 1
  for (i = 1; i <= (clicks ? presses : n); i++) {
    if (clicks) j = i
    else while (j <= a && ended[j] <= readAt[i]) j++
    if (i <= n && j <= a) { ms[++m] = (answer[j] - at[i]) / 1e6; text = sprintf("%.1f", ms[m]) }
    else { text = clicks ? "missing" : "none"; missing++ }
    line = line (i > 1 ? " " : "") text
  }
  print line
  if (clicks && missing) fail(sprintf("%d of %d presses missing: no answer after a press", missing, presses))
  if (clicks && a > presses) fail(sprintf("%d answers for %d presses", a, presses))
  if (!clicks && (n == 0 || m == 0)) fail(n ? "no press answered" : "no press of the key")
  if (!clicks && releaseAt == "") fail("the key was not released")
  if (bad) exit 1
  over = 0
  for (i = 1; i <= m; i++) if (ms[i] > 250) over++
  for (i = 2; i <= m; i++) {
    v = ms[i]
    for (k = i - 1; k >= 1 && ms[k] > v; k--) ms[k + 1] = ms[k]
    ms[k + 1] = v
  }
  printf "median %.1f ms, p90 %.1f ms, max %.1f ms, %d of %d over 250 ms\n", quantile(0.5), quantile(0.9), quantile(1), over, m
  if (clicks) exit 0
  after = 0; last = ""
  for (j = 1; j <= a; j++) if (answer[j] > releaseAt) { after++; last = answer[j] }
  printf "held: %d presses, %d answers, %d unanswered; after the release %d answers, the last %.1f ms after it\n", \
    n, a, missing, after, after ? (last - releaseAt) / 1e6 : 0
}
