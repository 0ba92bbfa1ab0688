#pragma once
// The bet layout text's two kinds of entry, as the tests expect them.
#include <string>

inline std::string blue(int n) {
  return "<font face=Arial color=blue><b>" + std::to_string(n) + " </b></font>";
}
inline std::string red(int a, int b) {
  return "<font face=Arial color=red><b>" + std::to_string(a) + "-" + std::to_string(b) + " </b></font>";
}

// 0..18 as the layout text pairs them.
inline std::string zeroToEighteen() {
  return red(0, 1) + red(2, 3) + red(4, 5) + red(6, 9) + red(7, 8) + red(10, 13) + red(11, 12) +
         red(14, 15) + red(16, 17) + blue(18);
}
