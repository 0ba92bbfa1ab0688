// Entering, deleting and clearing results; the state file and the history column.
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Widget.H>

#include <cstdlib>

#include "app/betEngine.h"
#include "app/panel.h"
#include "app/undo.h"
#include "app/zuno.h"
#include "gui/fl.h"
#include "gui/panelHtml.h"

std::vector<int> mvalues;
stateStore stateAt;

void cmdnew(Fl_Widget* w, void*) { changeHistory(historyEdit::add(std::atoi(w->label()))); }

void delLast(Fl_Widget*, void*) {
  if (mvalues.empty()) return; // nothing to drop: no save, no reset, no search
  changeHistory(historyEdit::dropLast());
}

void clearAll(Fl_Widget*, void*) {
  const std::string notKept = keepCleared(mvalues);
  changeHistory(historyEdit::clear());
  if (!notKept.empty()) setPanelWarning(panelWarning::notKept, "Cleared results not kept: " + notKept);
}

void changeHistory(const historyEdit& edit, editSource from) {
  undoSteps.record(applyEdit(mvalues, edit), from);
  setPanelWarning(panelWarning::notPasted, "");
  setPanelWarning(panelWarning::notKept, "");
  loadSaveDisplay(edit);
  // The history was replaced under the player's edit: steps back from it no longer apply.
  if (stateAt.reloaded()) forgetUndoSteps();
  resetBets();
  seek();
}

void loadHistory() {
  if (stateAt.load(mvalues)) {
    loadSaveDisplay();
    return;
  }
  disp->value(historyHtml(mvalues).c_str()); // the file already holds exactly these results
}

void loadSaveDisplay(const historyEdit& edit) {
  stateAt.save(mvalues, edit);
  disp->value(historyHtml(mvalues).c_str());
  setPanelWarning(panelWarning::notSaved, stateAt.problem().empty() ? "" : "Not saved: " + stateAt.problem());
  setPanelWarning(panelWarning::reloaded,
                  stateAt.reloaded() ? "Reloaded: the results file was changed by another program" : "");
}

bool mayQuit() {
  if (!stateAt.unsaved()) return true;
  loadSaveDisplay(); // one more try: room may have been made since
  return !stateAt.unsaved() || flquit(stateAt.unsavedText());
}
