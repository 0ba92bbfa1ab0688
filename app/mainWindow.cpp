#include "app/mainWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Help_View.H>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "gui/display.h"
#include "gui/fl.h"
#include "gui/ohlcGlWindow.h"
#include "gui/scale.h"
#include "gui/win.h"
#include "app/layout.h"
#include "session/instructions.h"
#include "session/sentences.h"

namespace {
void setTooltip(Fl_Widget* w, tip which) { w->copy_tooltip(tooltipText(which).c_str()); }
} // namespace

zunoWindow::zunoWindow(zunoSession& session)
    : Fl_Double_Window(0, 0, layout::winW, layout::winH, "Zuno 14.3"), session_(session) {
  callback(closeOrEscape);
  flicon(this);

  // Made in this order, each placed by placeWidgets.
  mygl = new ohlcGlWindow(0, 0, 0, 0);
  mygl->noOpenGlLabel(noOpenGlText());
  setTooltip(mygl, tip::chart);
  btcima = new Fl_Button(0, 0, 0, 0, "@8UpArrow");
  btcima->callback(up);
  btbaixo = new Fl_Button(0, 0, 0, 0, "@2DnArrow");
  btbaixo->callback(down);
  btseg = new Fl_Button(0, 0, 0, 0);
  btseg->callback(seek);
  setTooltip(btseg, tip::middle);

  // A pressed result button, and a typed 1, 2 or 3 that waits for a second digit, shows this colour.
  const Fl_Color pressedColor = fl_rgb_color(255, 214, 102);
  for (int n = 0; n <= 36; ++n) {
    bt[n] = new Fl_Button(0, 0, 0, 0);
    bt[n]->copy_label(std::to_string(n).c_str());
    bt[n]->callback(cmdnew, reinterpret_cast<void*>(static_cast<intptr_t>(n)));
    bt[n]->selection_color(pressedColor);
  }

  delBt = new Fl_Button(0, 0, 0, 0, "del.");
  delBt->callback(delLast);
  setTooltip(delBt, tip::del);
  clearBt = new Fl_Button(0, 0, 0, 0, "clear");
  clearBt->callback(clearAll);
  setTooltip(clearBt, tip::clear);
  tipBt = fldonate(0, 0, 0, 0, "Tip", tipAddressText(flDonateUrl()));
  setTooltip(tipBt, tip::tipButton);
  helpBt = flbtmsg(0, 0, 0, 0, "Help", helpText);
  setTooltip(helpBt, tip::help);

  disp = new Fl_Help_View(0, 0, 0, 0);
  setTooltip(disp, tip::column);

  tabler = new Fl_Help_View(0, 0, 0, 0);
  setTooltip(tabler, tip::panel);
  end();
  placeWidgets();
  // A button keeps no keyboard focus, so no key (Space) presses it again.
  for (int i = 0; i < children(); ++i)
    if (dynamic_cast<Fl_Button*>(child(i))) child(i)->clear_visible_focus();

  // Before a long search the window paints the state the search starts from.
  session_.onSearchStart([this] {
    setArrows();
    setTyping();
    redrawWin(this);
  });
  refresh(showColumn | showPanel | showArrows);
}

void zunoWindow::placeWidgets() {
  using namespace layout;
  const int W = winW;
  placeScaled(mygl, 0, 0, W - arrowsX, chartH);
  placeScaled(btcima, W - arrowsX, 0, arrowW, upH);
  placeScaled(btbaixo, W - arrowsX, upH + middleH, arrowW, chartH - upH - middleH);
  placeScaled(btseg, W - arrowsX, upH, arrowW, middleH);
  placeScaled(bt[0], W - gridX, 0, 3 * cell, cell);
  for (int n = 1; n <= 36; ++n)
    placeScaled(bt[n], W - gridX + (n - 1) % 3 * cell, cell + (n - 1) / 3 * cell, cell, cell);
  placeScaled(delBt, W - columnX, 0, columnX, smallH);
  placeScaled(clearBt, W - columnX, clearY, columnX, smallH);
  placeScaled(tipBt, W - footW, footY, footW, footH);
  placeScaled(helpBt, W - gridX, footY, footW, footH);
  // A help view lays its text out again when resized: its sizes come first.
  disp->textsize(scaled(columnText));
  disp->scrollbar_size(scaled(historyScrollbar));
  placeScaled(disp, W - columnX, columnTop, columnX, columnH);
  tabler->textsize(scaled(panelText));
  placeScaled(tabler, 0, panelY, W - panelRight, panelH);
  for (int i = 0; i < children(); ++i) child(i)->labelsize(FL_NORMAL_SIZE);
}

namespace {
std::vector<screenRect> rects(const std::vector<int>& boxes) {
  std::vector<screenRect> out;
  for (size_t i = 0; i + 3 < boxes.size(); i += 4) out.push_back({boxes[i], boxes[i + 1], boxes[i + 2], boxes[i + 3]});
  return out;
}
} // namespace

double zunoWindow::applyScale(double wanted) {
  using namespace layout;
  // The whole frame must fit its screen's work area. FLTK places the window
  // inside the frame (the window manager draws the frame around it), shown or
  // not yet, so the title bar is above and left of that place.
  wantedScale_ = wanted;
  const std::vector<int> frame = AppFrameExtents(this, &frameGuessed_); // left, right, top, bottom
  const int frameW = frame[0] + frame[1], frameH = frame[2] + frame[3];
  const int left = x() - frame[0], top = y() - frame[2];
  const std::vector<screenRect> areas = rects(AppWorkAreas());
  double scale = wanted;
  if (!areas.empty()) {
    const screenRect want{left, top, static_cast<int>(std::lround(winW * wanted)) + frameW,
                          static_cast<int>(std::lround(winH * wanted)) + frameH};
    scale = fitScale(wanted, winW, winH, frameW, frameH, areas[screenOf(want, areas)]);
  }
  setGuiScale(scale);
  placeWidgets();
  flicon(this);
  const int W = scaled(winW), H = scaled(winH);
  const screenRect at = pullInside({left, top, W + frameW, H + frameH}, areas);
  // With no resizable widget FLTK makes the new size both the least and the
  // most the window manager may give it.
  resize(at.x + frame[0], at.y + frame[2], W, H);
  redraw();
  return scale;
}

void zunoWindow::open() {
  Fl::event_dispatch(keysDispatch);
  mygl->hide(); // loading the GL driver takes most of start-up: paint the widgets first
  Fl_Double_Window::show();
  AppAllwaysOnTop(this);
  wait_for_expose();
  // A window manager that did not say what frame it would draw (weston's
  // XWayland) has drawn it now: the window is fitted again with it.
  if (frameGuessed_) applyScale(wantedScale_);
  Fl::flush();
  mygl->show();
  AppGlLoaded();
}

void zunoWindow::refresh(unsigned what) {
  if (what & showColumn) disp->value(session_.columnHtml().c_str());
  if (what & showPanel) setPanelText();
  if ((what & showChart) && !session_.chartHits().empty())
    mygl->showSeries(session_.chartHits(), zunoSession::kVisibleCandles);
  if (what & (showChart | showPanel | showArrows)) mygl->note(session_.chartNote());
  if (what & showArrows) setArrows();
  if (what & showTyping) {
    setTyping();
    // One pause at a time, timed from the last digit.
    Fl::remove_timeout(pauseEnds, this);
    if (session_.waitingDigit() >= 0) Fl::add_timeout(session_.pauseLeft(), pauseEnds, this);
  }
}

void zunoWindow::setTyping() {
  for (int d = 1; d <= 3; ++d) {
    const int pressed = session_.waitingDigit() == d;
    if (bt[d]->value() != pressed) bt[d]->value(pressed);
  }
}

void zunoWindow::setPanelText() {
  // Setting the same text again would still scroll the view back to its top.
  std::string html = session_.panelHtml();
  if (html == panelShown_) return;
  panelShown_ = std::move(html);
  tabler->value(panelShown_.c_str());
}

void zunoWindow::setArrows() {
  for (Fl_Button* b : {btcima, btbaixo})
    if (session_.arrowsActive()) b->activate();
    else b->deactivate();
  if (session_.middleActive()) btseg->activate();
  else btseg->deactivate();
  // Renewed after every search: the numbers each side keeps.
  btcima->copy_tooltip(session_.upTooltip().c_str());
  btbaixo->copy_tooltip(session_.downTooltip().c_str());
  const std::string upText = session_.upLabel(), downText = session_.downLabel();
  if (upText.empty()) return; // no split drawn yet: the arrows keep their symbols
  btcima->copy_label(upText.c_str());
  btbaixo->copy_label(downText.c_str());
}

// A step that runs out of memory is reported, not the end of the program:
// what it had done (a result saved, say) stays done.
void zunoWindow::act(const std::function<unsigned()>& step) {
  try {
    refresh(step());
  } catch (const std::bad_alloc&) {
    refresh(session_.outOfMemory());
  }
}

zunoWindow& zunoWindow::of(Fl_Widget* w) {
  return *static_cast<zunoWindow*>(w->as_window() ? w->as_window() : w->window());
}

void zunoWindow::cmdnew(Fl_Widget* button, void* roll) {
  of(button).act([button, roll] { return of(button).session_.enterRoll(static_cast<int>(reinterpret_cast<intptr_t>(roll))); });
}
void zunoWindow::delLast(Fl_Widget* w, void*) { of(w).act([w] { return of(w).session_.delLast(); }); }
void zunoWindow::clearAll(Fl_Widget* w, void*) { of(w).act([w] { return of(w).session_.clearAll(); }); }
void zunoWindow::up(Fl_Widget* w, void*) { of(w).act([w] { return of(w).session_.up(); }); }
void zunoWindow::down(Fl_Widget* w, void*) { of(w).act([w] { return of(w).session_.down(); }); }
void zunoWindow::seek(Fl_Widget* w, void*) { of(w).act([w] { return of(w).session_.seek(); }); }

// Ends the program on the close box or on an Escape that no widget took,
// unless results would be lost and the player chooses to stay.
void zunoWindow::closeOrEscape(Fl_Widget* w, void*) {
  const bool escape = Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape;
  if (Fl::event() != FL_CLOSE && !escape) return;
  zunoWindow& window = of(w);
  const std::string question = window.session_.mayQuit();
  window.refresh(showColumn | showPanel | showChart | showArrows | showTyping); // a digit entered, a last save
  const quitWords words = quitQuestionWords();
  if (!question.empty() && !flquit(question, words.title, words.stay, words.quit)) return;
  window.saveSettings();
  std::exit(0);
}

void zunoWindow::finishBeforeExit() {
  try {
    session_.finishBeforeExit();
    saveSettings();
  } catch (const std::exception&) {
    // Out of memory at the very end: there is nothing left to try.
  }
}
