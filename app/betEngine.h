#pragma once
// The bet engine's program-wide state and its callbacks.
#include <cstdint>
#include <vector>

#include "engine/seenSet.h"

class Fl_Widget;

extern std::vector<int> bets;   // numbers still bet on, ascending
extern uint64_t cnj;            // the split on show: bit n = number n; 0 before the first search
extern std::vector<int> countg; // {bets outside cnj, bets inside cnj}; empty before the first search
extern seenSet conjseen;        // splits judged since the history last changed

// A fresh bet list (0..36) and an empty seen set; done after every change of the history.
void resetBets();

void up(Fl_Widget*, void*);   // keep the bets inside the split, then seek
void down(Fl_Widget*, void*); // keep the bets outside it, then seek
// Proposes a split of the bets judged on the last 24 results and shows it.
void seek();
void seekCb(Fl_Widget*, void*); // the middle button
// Refreshes the chart, the status panel and the arrow labels.
void upd();
