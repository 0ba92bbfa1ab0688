#!/usr/bin/env bash
# The bet engine in the built program: the 24th result starts the search, the
# arrows narrow the bets, the middle button shows another split, and going
# back to 23 results makes the three buttons inactive; ZUNO_ISA picks the
# instruction-set path the search runs on.
# Usage: engine_test.sh ZUNO
source "$(dirname "$0")/lib.sh"
ZUNO=$1

start_x
app=$(program_copy "$ZUNO")
# 23 results: 1, 2, ..., 23.
printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17' >"$app/zuno.val"
(cd "$app" && exec ./zuno) & ZP=$!
track $ZP
W=$(find_window "$TITLE") || { fail "window did not appear"; finish; exit 1; }
settled "$W"

UP=$UP_AT; MIDDLE=$MIDDLE_AT; DOWN=$DOWN_AT
panel() { panel_text "$W"; }
# bet_numbers: the numbers of the bet layout text, one a line, sorted.
bet_numbers() {
  sed -n 's/^[0-9]* Bets \(.*\) Count: .*/\1/p' <<<"$1" | tr ' -' '\n\n' | sed '/^$/d' | sort -n
}
# lit FILE: the share of the chart's pixels that are not black.
lit() {
  "$CONVERT" "$1" -crop 250x200+0+0 +repage -threshold 10% -format '%[fx:mean]' info: 2>/dev/null
}
# darkest FILE GEOMETRY: the darkest grey in a region (0 = black); an active
# button's label is black, an inactive one's is grey.
darkest() {
  "$CONVERT" "$1" -crop "$2" +repage -colorspace gray -format '%[fx:minima]' info: 2>/dev/null
}
UP_BOX=30x80+250+0; DOWN_BOX=30x80+250+120

# same_region A B GEOMETRY: whether two shots agree in a region.
same_region() {
  local d
  d=$("$CONVERT" "$1" "$2" -crop "$3" +repage -compose difference -composite -format '%[fx:maxima]' info: 2>/dev/null)
  [[ "$d" == 0 ]]
}
# press X Y: a click, and whatever search it starts, done and drawn.
press() { click "$W" "$1" "$2"; settled "$W"; }

# --- 23 results: nothing to search yet
before=$(panel)
shot "$W" "$app/23.png"
[[ $(darkest "$app/23.png" $UP_BOX) != 0 && $(darkest "$app/23.png" $DOWN_BOX) != 0 ]] \
  && ok "arrows start inactive" || fail "an arrow starts active"
press $UP; press $DOWN
expect_eq "$(panel)" "$before" "with 23 results the arrows do nothing"
kill -0 $ZP 2>/dev/null && ok "still running" || fail "the program ended"
[[ "$before" == "Be wise, confident and cautious."* ]] && ok "panel shows the instructions alone" \
  || fail "panel: $before"

# --- the 24th result: the search runs over 1..23, 1
press $(result_at 1)
expect_eq "$(hexbytes "$app/zuno.val" | wc -w)" "24" "24 results saved"
text=$(panel)
[[ "$text" == "37 Bets Count: 24 Be wise,"* ]] && ok "panel: 37 bets, count 24, instructions" \
  || fail "panel after the 24th result: $text"
shot "$W" "$app/24.png"
awk -v a="$(lit "$app/23.png")" -v b="$(lit "$app/24.png")" 'BEGIN { exit !(a == 0 && b > 0.002) }' \
  && ok "the chart shows candles" || fail "lit share of the chart: $(lit "$app/23.png") then $(lit "$app/24.png")"
expect_eq "$(darkest "$app/24.png" $UP_BOX) $(darkest "$app/24.png" $DOWN_BOX)" "0 0" "the arrows are active"
same_region "$app/23.png" "$app/24.png" 30x200+250+0 && fail "arrow buttons look the same" \
  || ok "arrow buttons changed"

# --- up: keeps the 18 numbers of the split, which passed the wide-swing test:
# the last five results (20, 21, 22, 23, 1) all lie outside it.
press $UP
text=$(panel)
up_numbers=$(bet_numbers "$text")
[[ "$text" == "18 Bets "*" Count: 24 Be wise,"* ]] && ok "up keeps 18 bets" || fail "panel after up: $text"
expect_eq "$(wc -l <<<"$up_numbers")" "18" "18 numbers in the bet layout text"
expect_eq "$(grep -cxE '1|20|21|22|23' <<<"$up_numbers")" "0" "none of the last five results is kept"

# --- middle: another split of the same 18 bets
shot "$W" "$app/up.png"
press $MIDDLE
text=$(panel)
expect_eq "$(bet_numbers "$text")" "$up_numbers" "middle keeps the bets"
shot "$W" "$app/middle.png"
same_region "$app/up.png" "$app/middle.png" 250x200+0+0 && fail "middle showed the same chart" \
  || ok "middle shows another split"

# --- down: keeps the bets outside the split, a part of the 18
press $DOWN
text=$(panel)
down_numbers=$(bet_numbers "$text")
count=$(wc -l <<<"$down_numbers")
[[ "$text" == "$count Bets "* ]] && ((count >= 1 && count < 18)) && ok "down keeps $count bets" \
  || fail "panel after down: $text"
expect_eq "$(comm -13 <(sort <<<"$up_numbers") <(sort <<<"$down_numbers"))" "" "down keeps only bets it had"

# --- left alone with a split on show, the program sleeps: its GUI thread
# wakes for nothing (no timer ticks) over a few seconds.
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$ZP/status"; }
before_idle=$(wakeups); sleep 5; after_idle=$(wakeups)
expect_eq "$((after_idle - before_idle))" 0 "an idle program does not wake up"

# --- del.: back to 23 results, the three buttons are inactive
press $DEL_AT
expect_eq "$(hexbytes "$app/zuno.val" | wc -w)" "23" "del. leaves 23 results"
shot "$W" "$app/del.png"
[[ $(darkest "$app/del.png" $UP_BOX) != 0 && $(darkest "$app/del.png" $DOWN_BOX) != 0 ]] \
  && ok "del. makes the arrows inactive" || fail "an arrow is still active after del."
text=$(panel)
press $UP; press $MIDDLE; press $DOWN
expect_eq "$(panel)" "$text" "with 23 results the buttons change nothing"
kill -0 $ZP 2>/dev/null && ok "still running" || fail "the program ended"
close_window "$W"; wait_exit $ZP || fail "the program did not end"

# --- ZUNO_ISA: the built program's search on every instruction-set path.
# With all 37 bets the search ends at the first split that passes, whatever
# the time, so every path must show the same one; a path the CPU lacks, or an
# unknown name, gives the widest path the CPU has, with a line on stderr.
has() { grep -qw "$1" /proc/cpuinfo; }
cpu_has() {
  case $1 in
  scalar | sse2) return 0 ;;
  avx2) has avx2 && has bmi2 && has popcnt ;;
  avx512) cpu_has avx2 && has avx512f && has avx512bw && has avx512vl && has avx512dq ;;
  esac
}
first_split=
for isa in scalar sse2 avx2 avx512 bogus; do
  printf '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17' >"$app/zuno.val"
  (cd "$app" && ZUNO_ISA=$isa exec ./zuno 2>"$app/isa.err") & ZP=$!
  track $ZP
  W=$(window_of $ZP "$TITLE") || { fail "ZUNO_ISA=$isa: no window"; continue; }
  settled "$W"
  press $(result_at 1)
  press $UP
  split=$(bet_numbers "$(panel)")
  close_window "$W"; wait_exit $ZP || fail "ZUNO_ISA=$isa: the program did not end"
  [[ -z "$first_split" ]] && first_split=$split
  expect_eq "$(wc -l <<<"$split")" 18 "ZUNO_ISA=$isa: the first split keeps 18 bets"
  expect_eq "$split" "$first_split" "ZUNO_ISA=$isa: the same split as on the scalar path"
  err=$(cat "$app/isa.err")
  if [[ $isa == bogus ]]; then
    [[ "$err" == "zuno: ZUNO_ISA=bogus is not one of scalar, sse2, avx2, avx512; ignored" ]] \
      && ok "an unknown ZUNO_ISA is ignored with a line on stderr" || fail "stderr for ZUNO_ISA=bogus: $err"
  elif cpu_has $isa; then
    expect_eq "$err" "" "ZUNO_ISA=$isa: nothing on stderr"
  else
    [[ "$err" == "zuno: ZUNO_ISA=$isa: this CPU has no $isa; "*" is used" ]] \
      && ok "ZUNO_ISA=$isa: the CPU lacks it, said on stderr" || fail "stderr for ZUNO_ISA=$isa: $err"
  fi
done

finish
