/*
 * Turns typed digits into results up to 36, carrying at most one digit, 1 to 3, between calls.
 */
#include "session/typedRolls.h"

int typedRolls::digit(int d, int out[2]) {
  int n = 0;
  if (waiting_ >= 0) {
    const int both = waiting_ * 10 + d;
    const int first = waiting_;
    waiting_ = -1;
    // 3 then 6 gives 36; 3 then 7 would be 37, so 3 and 7 go out separately.
    if (both <= 36) {
      out[0] = both;
      return 1;
    }
    out[n++] = first;
  }
  if (d >= 1 && d <= 3) waiting_ = d;
  else out[n++] = d;
  return n;
}

int typedRolls::complete() {
  const int d = waiting_;
  waiting_ = -1;
  return d;
}

bool typedRolls::drop() {
  const bool had = waiting_ >= 0;
  waiting_ = -1;
  return had;
}
