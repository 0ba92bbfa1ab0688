#pragma once
// The main window: the view of one zunoSession. Each click, key, paste or drop
// becomes one call of the session, and what the session says changed is shown.
#include <FL/Fl_Double_Window.H>

#include <cstddef>
#include <functional>
#include <string>

#include "session/keyIntent.h"
#include "session/session.h"
#include "state/windowSettings.h"

class Fl_Button;
class Fl_Help_View;
class Fl_Widget;
class ohlcGlWindow;

class zunoWindow : public Fl_Double_Window {
public:
  // Makes every widget at its place, filled from `session`.
  explicit zunoWindow(zunoSession& session);

  // Takes the place and scale kept in the settings file at `path` (0, 0 on a
  // first start; pulled onto a screen), the scale being the first set of
  // `fromEnvironment`, the player's last choice, `desktop` (0 when unset), 1.
  // The file is written back when the window closes, when the scale changes
  // and once the window has stopped moving.
  void keepSettingsIn(std::string path, double fromEnvironment, double desktop);

  // Shows the window, the widgets first and then the chart (whose GL driver
  // takes most of start-up), kept above the others.
  void open();

  // Finish before exit, when the program ends without being closed (a
  // signal, the X server gone): the waiting digit entered, the results saved
  // once more, the window's place kept. Nothing is asked, nothing drawn.
  void finishBeforeExit();

  // Shows anew what an action of the session changed (a mask of `shown`).
  void refresh(unsigned what);

  int handle(int event) override; // pastes and drops
  void resize(int x, int y, int w, int h) override; // notes a move

private:
  // The design's callbacks, each one call of the session.
  static void cmdnew(Fl_Widget* button, void* roll); // a result button
  static void delLast(Fl_Widget* w, void*);
  static void clearAll(Fl_Widget* w, void*);
  static void up(Fl_Widget* w, void*);
  static void down(Fl_Widget* w, void*);
  static void seek(Fl_Widget* w, void*);
  static void closeOrEscape(Fl_Widget* w, void*);
  static zunoWindow& of(Fl_Widget* w);

  // Runs one step of the session and shows what it changed.
  void act(const std::function<unsigned()>& step);
  void setArrows();
  void setTyping(); // the waiting digit's button drawn pressed
  void setPanelText();

  // Every widget's box and text size, from the layout at the current scale.
  void placeWidgets();
  // The scale (windowScale.cpp): the window grows or shrinks around its
  // content, its top-left corner kept where the screen allows. Draws at the
  // largest quarter up to `wanted` at which the window with its frame fits
  // its screen's work area, and returns it.
  double applyScale(double wanted);
  void rescale(int direction); // a quarter up (+1) or down (-1); 0: the scale not chosen
  void saveSettings();
  static void moveSettled(void* window);

  // The keyboard (keys.cpp): the keys act whatever widget has the focus.
  static int keysDispatch(int event, Fl_Window* window);
  bool takeKey();
  static void pauseEnds(void* window);
  void copy();
  // Pastes and drops (drops.cpp): read while the window repaints, Escape cancels.
  void paste();
  void pasteSelection(const char* selection, unsigned long time);
  // True when `event` is used up by a transfer under way (with `result` for
  // FLTK); a drop is made the window's own wherever it lands. Clicks and keys
  // meanwhile are kept by the session for the transfer's end.
  bool transferDispatch(int event, int& result);
  Fl_Widget* buttonAtPointer() const; // an active button under the pointer, or null
  void holdClick(Fl_Widget* button);
  void holdKey();
  static void transferNotice(void* window);

  zunoSession& session_;
  ohlcGlWindow* mygl;
  Fl_Button* btcima;  // up arrow: keep the bets inside the split
  Fl_Button* btseg;   // middle: another split of the same bets
  Fl_Button* btbaixo; // down arrow: keep the bets outside the split
  Fl_Button* bt[37];  // result buttons, bt[n] labelled n
  Fl_Help_View* disp;   // history column, newest first
  Fl_Button* delBt;
  Fl_Button* clearBt;
  Fl_Button* tipBt;
  Fl_Button* helpBt;
  Fl_Help_View* tabler; // status panel
  std::string panelShown_; // what tabler holds: set again only when it differs

  std::string settingsPath_; // "" when there is no per-user folder
  windowSettings saved_;     // as the settings file holds them
  double chosenScale_ = 0, environmentScale_ = 0, desktopScale_ = 0;
  double wantedScale_ = 1;    // as last asked of applyScale
  bool frameGuessed_ = false; // the window manager did not say what frame it draws

  keyReader keys_;
};
