#pragma once
// The application's widgets and roll history, shared by its callbacks.
#include <string>
#include <vector>

#include "app/stateFile.h"

class Fl_Double_Window;
class Fl_Button;
class Fl_Help_View;
class Fl_Widget;
class ohlcGlWindow;

extern Fl_Double_Window* win;
extern ohlcGlWindow* mygl;
extern Fl_Button* btcima;  // up arrow: keep the bets inside the split
extern Fl_Button* btseg;   // middle: another split of the same bets
extern Fl_Button* btbaixo; // down arrow: keep the bets outside the split
extern Fl_Button* bt[37];  // result buttons, bt[n] labelled n
extern Fl_Help_View* disp;   // history column, newest first
extern Fl_Help_View* tabler; // status panel

extern std::vector<int> mvalues; // roll history, oldest first, each 0..36
extern const std::string inst;   // instruction HTML shown in the status panel

// Result button callback; with a null widget, only the save / reset / search chain.
void cmdnew(Fl_Widget* w, void* = nullptr);
void delLast(Fl_Widget*, void*);
void clearAll(Fl_Widget*, void*);

// Where the history is kept; main sets it before the first loadSaveDisplay.
extern stateStore stateAt;

// At start-up (load == true) reads the state file into an empty history; every
// call then rewrites the file from the history and refreshes the history column.
// A failed save is kept in memory, said in the status panel and retried at the
// next change.
void loadSaveDisplay(bool load);

// Shows `body` in the status panel, under a "Not saved:" line while saving fails.
void setPanel(const std::string& body);
