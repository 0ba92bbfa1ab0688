#include "session/session.h"

#include "engine/bets.h"
#include "session/instructions.h"
#include "session/panelHtml.h"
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

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

void zunoSession::notLockedBecause(const std::string& why) { setLine(panelLine::notLocked, "Not locked: " + why); }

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
      setLine(panelLine::notCleared, "Not cleared: cannot keep the results in " + baseName(clearedFile) + " (" +
                              failureText(err) + ")");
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
  if (!got.ok) return notPasted(got.problem);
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

unsigned zunoSession::notPasted(transferEnd why, bool drop) {
  switch (why) {
  case transferEnd::whole:
  case transferEnd::noText:
    break;
  case transferEnd::tooLong:
    return notPasted(std::string("the text is larger than ") + kMaxInputText);
  case transferEnd::noMemory:
    return notPasted("not enough memory");
  case transferEnd::stopped:
    return notPasted("the other program stopped sending");
  case transferEnd::tooSlow:
    return notPasted("the other program took too long (more than " + std::to_string(kTransferLimitMs / 1000) +
                     " s)");
  case transferEnd::cancelled:
    return notPasted(std::string("the ") + (drop ? "drop" : "paste") + " was cancelled (Escape)");
  }
  return notPasted(std::string("the ") + (drop ? "drop" : "clipboard") + " holds no text");
}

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
  return stateAt.unsaved() ? stateAt.unsavedText() : "";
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
  // The history was replaced under the player's edit: steps back from it no longer apply.
  if (stateAt.reloaded()) undoSteps.clear();
  resetBets();
  return showColumn | showPanel | seek();
}

void zunoSession::loadSaveDisplay(const historyEdit& edit) {
  stateAt.save(mvalues, edit);
  setLine(panelLine::notSaved, stateAt.problem().empty() ? "" : "Not saved: " + stateAt.problem());
  setLine(panelLine::reloaded, stateAt.reloaded() ? "Reloaded: the results file was changed by another program" : "");
  setLine(panelLine::setAside, stateAt.notice()); // a file set aside, and why
}

void zunoSession::resetBets() {
  bets = freshBets();
  conjseen.clear();
}
