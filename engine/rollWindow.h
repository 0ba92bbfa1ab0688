#pragma once
// The results a split is judged on: the last 24, oldest first.
#include <array>

constexpr int kRollWindow = 24;
using rollWindow = std::array<int, kRollWindow>;
