#pragma once
// The program's widgets, its roll history and the callbacks that change it.
#include <string>
#include <vector>

#include "state/history.h"
#include "state/stateFile.h"
#include "state/undoStack.h"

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

// Where the history is kept; main sets it before loadHistory.
extern stateStore stateAt;

void cmdnew(Fl_Widget* w, void*); // a result button: appends its number
void delLast(Fl_Widget*, void*);  // "del.": drops the newest result, if any
void clearAll(Fl_Widget*, void*); // "clear": drops every result

// Every change of the history goes through here: applied, its reverse filed
// as an undo (or redo) step, saved, shown in the column, the bets made fresh
// and a new split searched for.
void changeHistory(const historyEdit& edit, editSource from = editSource::player);

// At start-up: reads the state file into the empty history, writes it back
// where it must be, and fills the history column.
void loadHistory();

// Saves the history after `edit` and refreshes the history column. A failed
// save is kept in memory, said in the status panel and retried at the next
// change. When another program changed the file, the history becomes the
// file's with the player's edits on top, and the panel says so.
void loadSaveDisplay(const historyEdit& edit = {});

// Whether the program may end now: true when nothing is unsaved, or a last
// save works, or the player chooses to quit anyway.
bool mayQuit();
