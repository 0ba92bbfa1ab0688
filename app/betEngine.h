#pragma once
// The bet engine's program-wide state and its callbacks.
#include <cstdint>
#include <vector>

class Fl_Widget;

extern std::vector<int> bets;   // numbers still bet on, ascending
extern std::vector<int> countg; // {bets outside cnj, bets inside cnj}; empty before the first search

// A fresh bet list (0..36) and an empty seen set; done after every change of the history.
void resetBets();

void up(Fl_Widget*, void*);
void down(Fl_Widget*, void*);
void seek();
void seekCb(Fl_Widget*, void*); // the middle button
void upd();
