// Zuno 14.3: start-up, the main window and its fixed layout.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Help_View.H>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "app/betEngine.h"
#include "app/commandLine.h"
#include "app/keys.h"
#include "app/panel.h"
#include "app/undo.h"
#include "app/zuno.h"
#include "gui/display.h"
#include "gui/fl.h"
#include "gui/ohlcGlWindow.h"
#include "gui/win.h"
#include "state/filesystem.h"

Fl_Double_Window* win;
ohlcGlWindow* mygl;
Fl_Button* btcima;
Fl_Button* btseg;
Fl_Button* btbaixo;
Fl_Button* bt[37];
Fl_Help_View* disp;
Fl_Help_View* tabler;

const std::string inst =
    "<font face=Arial >Be wise, confident and cautious.<font face=Arial size=2>Please first add 24 "
    "rolls from history, then adjust your bets using the big up and down buttons, continue by "
    "filling the new roll.Use the midle one to see other graph. </font>";

static const char* const helpText =
    "Be wise, confident and cautious.\nPlease first add 24 rolls from history, then adjust your "
    "bets using the big up and down buttons, continue by filling the new roll.\nUse the midle one "
    "to see other graph. \n\nIf you win, tip are wellcome. Thanks.";

// The window's geometry. Columns are counted from the right edge, W being the
// window's width as read back after it is made.
namespace layout {
constexpr int winW = 420, winH = 409;
constexpr int chartH = 200;                             // chart at 0, 0, W-170 wide
constexpr int arrowsX = 170, arrowW = 30;               // up 0..80, middle 80..120, down 120..200
constexpr int gridX = 130, cell = 30;                   // "0" on top, then 12 rows of three
constexpr int columnX = 40;                             // "del.", history column, "clear"
constexpr int columnTop = 15, columnH = 360, clearY = 375, smallH = 15;
constexpr int historyScrollbar = 8;                     // narrow, so two digits fit on a line
constexpr int footY = 390, footW = 65, footH = 19;      // Help at W-130, Tip at W-65
constexpr int panelY = 220, panelRight = 140, panelH = 189;
} // namespace layout

// A second start on the same results: brings the running window to the front
// and leaves without touching any file. The running program notes its window in
// the lock file once it is shown, so a start at the same moment waits a little.
static int handOver(const std::string& lockPath) {
  for (int i = 0; i < 8; ++i) {
    const unsigned long id = std::strtoul(readLockNote(lockPath).c_str(), nullptr, 10);
    if (id != 0) {
      AppActivateWindow(id);
      break;
    }
    usleep(100 * 1000);
  }
  return 0;
}

// Ends the program on the close box or on an Escape that no widget took,
// unless results would be lost and the player chooses to stay.
static void windowCallback(Fl_Widget*, void*) {
  const bool escape = Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape;
  if ((Fl::event() == FL_CLOSE || escape) && mayQuit()) std::exit(0);
}

int main(int argc, char** argv) {
  using namespace layout;
  const commandLineAction todo = readCommandLine(argc, argv);
  if (todo.what != commandLineAction::run) {
    std::fputs(todo.text.c_str(), todo.what == commandLineAction::show ? stdout : stderr);
    return todo.exitCode;
  }
  if (!AppOpenDisplay()) {
    std::fputs(noDisplayMessage(std::getenv("DISPLAY")).c_str(), stderr);
    return 1;
  }
  AppSetWorkingDir();
  const statePlace place = chooseStatePlace(programDir(), userStateDir());
  const std::string lockPath = lockPathFor(place);
  static const instanceLock lock = lockInstance(lockPath); // held until the process ends
  if (lock.state == instanceLock::busy) return handOver(lockPath);
  if (lock.state == instanceLock::none && lock.error)
    setPanelWarning(panelWarning::notLocked, "Not locked: " + failureText(lock.error));
  setClearedPath(place.saveTo);
  if (!place.saveTo.empty()) {
    removeOwnTemporaries(place.saveTo);
    removeOwnTemporaries(lockPath);
    removeOwnTemporaries(clearedPath());
  }
  stateAt = stateStore(place);
  Fl::scheme("gtk+");

  win = new zunoWindow(0, 0, winW, winH, "Zuno 14.3");
  win->callback(windowCallback);
  flicon(win);
  const int W = win->w();

  mygl = new ohlcGlWindow(0, 0, W - arrowsX, chartH);
  mygl->tooltip("The charted side of the split over the last 24 results: a step up for a hit, "
                "down for a miss, two results a candle.\nRight button, drag: move the view.\n"
                "Left press, move, press: a trend line (Escape removes it while drawn).\n"
                "Release left Ctrl, then press three times: a projection.");
  btcima = new Fl_Button(W - arrowsX, 0, arrowW, 80, "@8UpArrow");
  btcima->callback(up);
  btcima->tooltip("Keep the bets on the charted side of the split (the number says how many). Key: Up");
  btbaixo = new Fl_Button(W - arrowsX, 120, arrowW, 80, "@2DnArrow");
  btbaixo->callback(down);
  btbaixo->tooltip("Keep the bets on the other side (the number says how many). Key: Down");
  btseg = new Fl_Button(W - arrowsX, 80, arrowW, 40);
  btseg->callback(seekCb);
  btseg->tooltip("Show another split of the same bets");

  // A pressed result button, and a typed 1, 2 or 3 that waits for a second digit, shows this colour.
  const Fl_Color pressedColor = fl_rgb_color(255, 214, 102);
  bt[0] = new Fl_Button(W - gridX, 0, 3 * cell, cell, "0");
  bt[0]->callback(cmdnew);
  bt[0]->selection_color(pressedColor);
  for (int n = 1; n <= 36; ++n) {
    bt[n] = new Fl_Button(W - gridX + (n - 1) % 3 * cell, cell + (n - 1) / 3 * cell, cell, cell);
    char label[8];
    std::snprintf(label, sizeof label, "%d", n);
    bt[n]->copy_label(label);
    bt[n]->callback(cmdnew);
    bt[n]->selection_color(pressedColor);
  }

  auto* del = new Fl_Button(W - columnX, 0, columnX, smallH, "del.");
  del->callback(delLast);
  del->tooltip("Remove the newest result. Key: Backspace. Ctrl+Z undoes any change, Ctrl+Y redoes it");
  auto* clear = new Fl_Button(W - columnX, clearY, columnX, smallH, "clear");
  clear->callback(clearAll);
  clear->tooltip("Remove every result. Ctrl+Z brings them back, even after a restart "
                 "(they are kept in zuno.val.cleared)");
  fldonate(W - footW, footY, footW, footH, "Tip")->tooltip("Open the tip page in the web browser");
  flbtmsg(W - gridX, footY, footW, footH, "Help", helpText)->tooltip("Short instructions");

  disp = new Fl_Help_View(W - columnX, columnTop, columnX, columnH);
  disp->textsize(15);
  disp->scrollbar_size(historyScrollbar);
  disp->value("<font face=Arial > <br></font>");
  disp->tooltip("The results, newest on top. Type them: 0 to 36, a lone 1, 2 or 3 with Return.\n"
                "Ctrl+C copies the history, oldest first; Ctrl+V or a drop adds results "
                "from text or a text file.\nSelected text here is copied as it is.");
  loadHistory();
  offerLastClear();

  tabler = new Fl_Help_View(0, panelY, W - panelRight, panelH);
  tabler->textsize(17);
  tabler->tooltip("The numbers bet on: red a-b, two that touch on the layout; blue, a lone number");
  setPanel(inst);
  win->end();
  // A button keeps no keyboard focus, so no key (Space) presses it again.
  for (int i = 0; i < win->children(); ++i)
    if (dynamic_cast<Fl_Button*>(win->child(i))) win->child(i)->clear_visible_focus();
  Fl::event_dispatch(keysDispatch);

  resetBets();
  mygl->hide(); // loading the GL driver takes most of start-up: paint the widgets first
  win->show();
  btcima->deactivate();
  btbaixo->deactivate();
  AppAllwaysOnTop(win);
  writeLockNote(lock, std::to_string(AppWindowId(win)));
  win->wait_for_expose();
  Fl::flush();
  mygl->show();
  return Fl::run();
}
