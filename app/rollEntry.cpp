// Entering, deleting and clearing results; the state file and the history column.
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Widget.H>

#include <cstdlib>

#include "app/betEngine.h"
#include "app/stateFile.h"
#include "app/zuno.h"
#include "platform/filesystem.h"

std::vector<int> mvalues;

void cmdnew(Fl_Widget* w, void*) {
  if (w) mvalues.push_back(std::atoi(w->label()));
  loadSaveDisplay(false);
  resetBets();
  seek();
}

void delLast(Fl_Widget*, void*) {
  if (mvalues.empty()) return;
  mvalues.pop_back();
  cmdnew(nullptr);
}

void clearAll(Fl_Widget*, void*) {
  mvalues.clear();
  cmdnew(nullptr);
}

void loadSaveDisplay(bool load) {
  const std::string path = "zuno.val";
  bool rewrite = true;
  if (load && mvalues.empty() && fileExits(path)) rewrite = loadStateFile(path, mvalues);
  // A file that could not be read whole is left as it is until the next change.
  if (rewrite) saveStateFile(path, mvalues);
  disp->value(historyHtml(mvalues).c_str());
}
