#include "app/betEngine.h"

#include <FL/Fl_Button.H>

#include "app/zuno.h"

std::vector<int> bets;
std::vector<int> countg;

void resetBets() {
  bets.clear();
  for (int n = 0; n <= 36; ++n) bets.push_back(n);
}

void up(Fl_Widget*, void*) { seek(); }
void down(Fl_Widget*, void*) { seek(); }
void seekCb(Fl_Widget*, void*) { seek(); }
void upd() {}

void seek() {
  btcima->deactivate();
  btbaixo->deactivate();
  btseg->deactivate();
  if (mvalues.size() < 24) return;
}
