#include "session/session.h"

#include "engine/bets.h"
#include "session/instructions.h"
#include "session/panelHtml.h"
#include "session/sentences.h"
#include "state/clearedFile.h"
#include "state/filesystem.h"
#include "state/historyText.h"

namespace {

std::string results(size_t n) { return std::to_string(n) + (n == 1 ? " result" : " results"); }

// A change as the player made it: a result, "del.", "clear" or a paste;
// anything else (the return of an earlier clear) by what it did to the count.
std::string changeName(const historyEdit& edit, size_t before, size_t after) {
  if (edit.drop == 0 && edit.append.size() == 1) return std::to_string(edit.append[0]);
  if (edit.drop == 1 && edit.append.empty()) return "del.";
  if (edit.append.empty()) return "clear";
  if (edit.drop == 0) return "paste of " + results(edit.append.size());
  return after >= before ? results(after - before) + " put back" : results(before - after) + " removed";
}

} // namespace

zunoSession::zunoSession(statePlace place, std::string clearedPath)
    : stateAt(std::move(place)), clearedFile(std::move(clearedPath)), bets(freshBets()), panelBody_(inst),
      rng_(&randx_) {}

unsigned zunoSession::loadHistory() {
  if (stateAt.load(mvalues)) loadSaveDisplay({});
  std::vector<int> cleared;
  historyEdit restore;
  if (readCleared(clearedFile, cleared) && restoreCleared(cleared, mvalues, restore))
    undoSteps.addOldest(std::move(restore));
  return showColumn | showPanel;
}

void zunoSession::notLockedBecause(int err) { setLine(panelLine::notLocked, notLockedText(err)); }

unsigned zunoSession::enterRoll(int roll) {
  if (roll < 0 || roll > 36) return showNothing;
  return changeHistory(historyEdit::add(roll), editSource::player);
}

unsigned zunoSession::delLast() {
  if (mvalues.empty()) return showNothing; // nothing to drop: no save, no reset, no search
  return changeHistory(historyEdit::dropLast(), editSource::player);
}

unsigned zunoSession::clearAll() {
  // What a clear removes is on disk before it goes, or the clear waits: a
  // restart must never offer an older batch than the last clear's.
  if (!mvalues.empty() && !clearedFile.empty()) {
    if (const int err = keepCleared(clearedFile, mvalues)) {
      setLine(panelLine::acknowledged, "");
      setLine(panelLine::notCleared, notClearedText(clearedFile, err));
      return showPanel;
    }
  }
  return changeHistory(historyEdit::clear(), editSource::player);
}

unsigned zunoSession::undo() {
  if (!undoSteps.canUndo()) return showNothing;
  const size_t before = mvalues.size();
  const unsigned what = changeHistory(undoSteps.takeUndo(), editSource::undo);
  const size_t after = mvalues.size();
  setLine(panelLine::acknowledged, after >= before ? "Undone: " + results(after - before) + " put back"
                                        : "Undone: " + results(before - after) + " removed");
  return what;
}

unsigned zunoSession::redo() {
  if (!undoSteps.canRedo()) return showNothing;
  const size_t before = mvalues.size();
  const historyEdit step = undoSteps.takeRedo();
  const unsigned what = changeHistory(step, editSource::redo);
  setLine(panelLine::acknowledged, "Redone: " + changeName(step, before, mvalues.size()));
  return what;
}

unsigned zunoSession::paste(const char* text, size_t len) {
  pastedRolls got = readPastedRolls(text, len);
  if (!got.ok) return notPasted(got.error ? got.problem + failureText(got.error) : got.problem);
  const size_t n = got.rolls.size();
  const unsigned what = changeHistory({0, std::move(got.rolls)}, editSource::player);
  setLine(panelLine::acknowledged, "Pasted: " + results(n));
  return what;
}

unsigned zunoSession::notPasted(const std::string& why) {
  setLine(panelLine::acknowledged, ""); // news of a step before this one
  setLine(panelLine::notPasted, "Not pasted: " + why);
  return showPanel;
}

unsigned zunoSession::notPasted(transferEnd why, bool drop) { return notPasted(notTransferredText(why, drop)); }

unsigned zunoSession::notCopied(size_t textBytes, size_t capacity) {
  const auto mb = [](size_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB"; };
  setLine(panelLine::acknowledged, "");
  setLine(panelLine::notCopied, "Not copied: the history is " + mb(textBytes) +
                                    " of text, more than the clipboard takes (" + mb(capacity) + ")");
  return showPanel;
}

unsigned zunoSession::outOfMemory() {
  lines_[static_cast<size_t>(panelLine::acknowledged)].clear();
  setLine(panelLine::outOfMemory, "Out of memory: the last step was not finished");
  return showColumn | showPanel | showArrows;
}

unsigned zunoSession::up() {
  if (countg.size() != 2) return showNothing; // no split drawn yet
  narrowUp(bets, cnj, countg);
  return seek();
}

unsigned zunoSession::down() {
  if (countg.size() != 2) return showNothing;
  narrowDown(bets, cnj, countg);
  return seek();
}

unsigned zunoSession::seek() {
  arrowsActive_ = middleActive_ = false;
  switch (planSeek(mvalues.size(), bets.size())) {
  case seekPlan::stop:
    return showArrows;
  case seekPlan::refreshOnly:
    return showArrows | upd();
  case seekPlan::search:
    break;
  }
  arrowsActive_ = middleActive_ = true;
  const rollWindow rolls = lastRolls(mvalues);
  steadyMsClock fresh; // a fresh one: its first reading is never a cached one
  const splitChoice choice = searchSplit(rolls, bets, conjseen, *rng_, clock_ ? *clock_ : fresh, searchStarts_);
  cnj = choice.cnj;
  countg = {choice.countg[0], choice.countg[1]};
  upKeeps_.clear();
  downKeeps_.clear();
  for (int b : bets) (cnj >> b & 1 ? upKeeps_ : downKeeps_).push_back(b);
  hits_ = hitSequence(rolls, cnj);
  return showArrows | upd();
}

unsigned zunoSession::upd() {
  panelBody_ = panelText(bets, mvalues.size(), inst);
  return showPanel | (hits_.empty() ? showNothing : showChart);
}

std::string zunoSession::mayQuit() {
  if (!stateAt.unsaved()) return "";
  loadSaveDisplay({}); // one more try: room may have been made since
  return stateAt.unsaved() ? unsavedText(stateAt.unsavedEdit(), notSavedWhy_) : "";
}

std::string zunoSession::columnHtml() const { return historyHtml(mvalues); }

std::string zunoSession::panelHtml() const {
  std::string html;
  // The first line is news, not a warning: it is shown in the ordinary colour.
  if (!lines_[0].empty()) html += noticeHtml(lines_[0]);
  for (size_t i = 1; i < lines_.size(); ++i)
    if (!lines_[i].empty()) html += warningHtml(lines_[i]);
  return html + panelBody_;
}

std::string zunoSession::upLabel() const { return countg.size() == 2 ? std::to_string(countg[1]) : ""; }
std::string zunoSession::downLabel() const { return countg.size() == 2 ? std::to_string(countg[0]) : ""; }

namespace {
std::string keeps(const std::vector<int>& bets) { return "\nKeeps: " + (bets.empty() ? "none" : plainBetText(bets)); }
} // namespace

std::string zunoSession::upTooltip() const {
  return "Keep the bets on the charted side of the split (the number says how many). Keys: Up, keypad /" +
         (countg.size() == 2 ? keeps(upKeeps_) : "");
}

std::string zunoSession::downTooltip() const {
  return "Keep the bets on the other side (the number says how many). Keys: Down, keypad *" +
         (countg.size() == 2 ? keeps(downKeeps_) : "");
}

unsigned zunoSession::changeHistory(const historyEdit& edit, editSource from) {
  undoSteps.record(applyEdit(mvalues, edit), from);
  for (panelLine l : {panelLine::acknowledged, panelLine::notPasted, panelLine::notCleared, panelLine::notCopied,
                      panelLine::outOfMemory})
    setLine(l, "");
  loadSaveDisplay(edit);
  resetBets();
  return showColumn | showPanel | seek();
}

void zunoSession::loadSaveDisplay(const historyEdit& edit) {
  stateStore::outsideChange change = stateAt.noticeChange(edit);
  const bool reloaded = change.reread && change.rolls != mvalues;
  if (reloaded) {
    mvalues = std::move(change.rolls);
    // The history was replaced under the player's edits: steps back from it no longer apply.
    undoSteps.clear();
  }
  // The file's bytes are kept aside first when they must be; until they are, it is not written.
  const setAsideResult aside = stateAt.keepOldFile();
  saveProblem why;
  if (aside.kind == setAsideResult::notKept)
    why = {saveProblem::oldFileNotKept, aside.error, aside.unreadable};
  else if (const int err = stateAt.write(mvalues))
    why = {saveProblem::notWritten, err, false};
  notSavedWhy_ = why;
  setLine(panelLine::notSaved, notSavedText(why));
  setLine(panelLine::reloaded, reloaded ? reloadedText() : "");
  setLine(panelLine::setAside, setAsideText(aside));
}

void zunoSession::resetBets() {
  bets = freshBets();
  conjseen.clear();
}
