// Entering, deleting and clearing results; the state file and the history column.
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Widget.H>

#include <cstdlib>

#include "app/betEngine.h"
#include "app/stateFile.h"
#include "app/zuno.h"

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

stateStore stateAt;
static std::string panelBody;

static void refreshPanel() {
  if (!tabler) return; // not made yet during the start-up load
  const std::string& problem = stateAt.problem();
  tabler->value((problem.empty() ? panelBody : notSavedHtml(problem) + panelBody).c_str());
}

void setPanel(const std::string& body) {
  panelBody = body;
  refreshPanel();
}

void loadSaveDisplay(bool load) {
  bool write = true;
  if (load && mvalues.empty()) write = stateAt.load(mvalues);
  if (write) stateAt.save(mvalues);
  disp->value(historyHtml(mvalues).c_str());
  refreshPanel();
}
