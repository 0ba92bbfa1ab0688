/*
 * Moves the bets from one split to the next. An arrow narrows the shared bets with the cnj and
 * countg of the last search, then seek searches again, overwrites both and charts the new split's
 * hits. The arrows depend on that earlier result, so seek enables them only when it goes on to
 * search.
 */
#include "app/betEngine.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Help_View.H>

#include <cstdio>
#include <string>

#include "app/panel.h"
#include "app/zuno.h"
#include "engine/bets.h"
#include "engine/random.h"
#include "engine/splitSearch.h"
#include "gui/ohlcGlWindow.h"
#include "gui/panelHtml.h"
#include "gui/win.h"

std::vector<int> bets;
uint64_t cnj = 0;
std::vector<int> countg;
seenSet conjseen;

void resetBets() {
  bets = freshBets();
  conjseen.clear();
}

void up(Fl_Widget*, void*) {
  narrowUp(bets, cnj, countg);
  seek();
}

void down(Fl_Widget*, void*) {
  narrowDown(bets, cnj, countg);
  seek();
}

void seekCb(Fl_Widget*, void*) { seek(); }

void seek() {
  // Disabled before the plan is known, so both early returns leave the buttons off.
  btcima->deactivate();
  btbaixo->deactivate();
  btseg->deactivate();
  switch (planSeek(mvalues.size(), bets.size())) {
  case seekPlan::stop:
    return;
  case seekPlan::refreshOnly:
    upd();
    return;
  case seekPlan::search:
    break;
  }
  btcima->activate();
  btbaixo->activate();
  btseg->activate();

  const rollWindow rolls = lastRolls(mvalues);
  steadyMsClock clock; // a fresh one: its first reading is never a cached one
  const splitChoice choice =
      searchSplit(rolls, bets, conjseen, randx_, clock, [] { redrawWin(win); });
  cnj = choice.cnj;
  countg = {choice.countg[0], choice.countg[1]};

  ohlcs& series = mygl->ohlc;
  series.candleLen = 2;
  series.skip = 0;
  series.toOhLcFromBin(hitSequence(rolls, cnj));
  upd();
}

void upd() {
  mygl->visibleCandles = 22;
  mygl->updateChart(true);
  setPanel(panelText(bets, mvalues.size(), inst));
  if (countg.size() != 2) return; // no search has drawn a split yet
  char label[16];
  // countg holds the outside count first: with {18, 19} the up arrow reads 19 and the down arrow
  // 18.
  std::snprintf(label, sizeof label, "%d", countg[1]);
  btcima->copy_label(label);
  std::snprintf(label, sizeof label, "%d", countg[0]);
  btbaixo->copy_label(label);
}
