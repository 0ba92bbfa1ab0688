#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 0, 1, ..., 36: all numbers bet on.
std::vector<int> freshBets();

// The up arrow: keep the bets inside `set`; the down arrow: those outside it.
// A one-entry list, or a zero in the counter of the kept side, leaves `bets`
// as it is, so the list never empties. REQUIRES: countg has two elements.
void narrowUp(std::vector<int>& bets, uint64_t set, const std::vector<int>& countg);
void narrowDown(std::vector<int>& bets, uint64_t set, const std::vector<int>& countg);

// The bets as they lie on the betting layout: neighbours paired greedily in list
// order (red "a-b"), the rest alone (blue), as help-view HTML.
std::string reduceBet(std::vector<int> bets);
