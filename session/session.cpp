#include "session/session.h"

#include "engine/bets.h"
#include "session/instructions.h"
#include "session/panelHtml.h"
#include "session/sentences.h"
#include "state/clearedFile.h"
#include "state/historyText.h"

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

unsigned zunoSession::completeTyping() {
  const int roll = typing_.complete();
  if (roll < 0) return showNothing;
  return showTyping | changeHistory(historyEdit::add(roll), editSource::player);
}

unsigned zunoSession::typeDigit(int d) {
  if (d < 0 || d > 9) return showNothing;
  int rolls[2];
  const int n = typing_.digit(d, rolls);
  unsigned what = showTyping; // a digit waits now, or no longer
  for (int i = 0; i < n; ++i) what |= changeHistory(historyEdit::add(rolls[i]), editSource::player);
  return what;
}

unsigned zunoSession::typedReturn() { return completeTyping(); }
unsigned zunoSession::pauseEnded() { return completeTyping(); }
unsigned zunoSession::pressComing() { return completeTyping(); }

unsigned zunoSession::typedBackspace() {
  if (typing_.drop()) return showTyping;
  return delLast();
}

bool zunoSession::takesKey(keyAction action) const {
  switch (action) {
  case keyAction::none: return false;
  case keyAction::up:
  case keyAction::down: return arrowsActive_ || typing_.waiting() >= 0;
  case keyAction::middle: return middleActive_ || typing_.waiting() >= 0;
  default: return true;
  }
}

unsigned zunoSession::enterRoll(int roll) {
  const unsigned typed = completeTyping();
  if (roll < 0 || roll > 36) return typed;
  return typed | changeHistory(historyEdit::add(roll), editSource::player);
}

unsigned zunoSession::delLast() {
  const unsigned typed = completeTyping();
  if (mvalues.empty()) return typed; // nothing to drop: no save, no reset, no search
  return typed | changeHistory(historyEdit::dropLast(), editSource::player);
}

unsigned zunoSession::clearAll() {
  const unsigned typed = completeTyping();
  // What a clear removes is on disk before it goes, or the clear waits: a
  // restart must never offer an older batch than the last clear's.
  if (!mvalues.empty() && !clearedFile.empty()) {
    if (const int err = keepCleared(clearedFile, mvalues)) {
      setLine(panelLine::acknowledged, "");
      setLine(panelLine::notCleared, notClearedText(clearedFile, err));
      return typed | showPanel;
    }
  }
  return typed | changeHistory(historyEdit::clear(), editSource::player);
}

unsigned zunoSession::undo() {
  const unsigned typed = completeTyping();
  if (!undoSteps.canUndo()) return typed;
  const size_t before = mvalues.size();
  const unsigned what = changeHistory(undoSteps.takeUndo(), editSource::undo);
  setLine(panelLine::acknowledged, undoneText(before, mvalues.size()));
  return typed | what;
}

unsigned zunoSession::redo() {
  const unsigned typed = completeTyping();
  if (!undoSteps.canRedo()) return typed;
  const size_t before = mvalues.size();
  const historyEdit step = undoSteps.takeRedo();
  const unsigned what = changeHistory(step, editSource::redo);
  setLine(panelLine::acknowledged, redoneText(step, before, mvalues.size()));
  return typed | what;
}

unsigned zunoSession::paste(const char* text, size_t len) {
  const unsigned typed = completeTyping();
  pastedRolls got = readPastedRolls(text, len);
  if (!got.ok) return typed | notPasted(got.problem);
  const size_t n = got.rolls.size();
  const unsigned what = changeHistory({0, std::move(got.rolls)}, editSource::player);
  setLine(panelLine::acknowledged, pastedText(n));
  return typed | what;
}

unsigned zunoSession::notPasted(const pasteProblem& why) {
  const unsigned typed = completeTyping();
  setLine(panelLine::acknowledged, ""); // news of a step before this one
  setLine(panelLine::notPasted, notPastedText(why));
  return typed | showPanel;
}

unsigned zunoSession::copy(size_t capacity, std::string& text) {
  const unsigned typed = completeTyping();
  text = historyText(mvalues);
  if (text.size() <= capacity) return typed;
  setLine(panelLine::acknowledged, "");
  setLine(panelLine::notCopied, notCopiedText(text.size(), capacity));
  std::string().swap(text);
  return typed | showPanel;
}

unsigned zunoSession::outOfMemory() {
  setLine(panelLine::acknowledged, "");
  setLine(panelLine::stepFailed, outOfMemoryText());
  return showColumn | showPanel | showArrows | showTyping;
}

unsigned zunoSession::threadFailed(int err) {
  setLine(panelLine::acknowledged, "");
  setLine(panelLine::stepFailed, threadFailedText(err));
  return showColumn | showPanel | showArrows | showTyping;
}

unsigned zunoSession::up() {
  const unsigned typed = completeTyping();
  if (!arrowsActive_ || countg.size() != 2) return typed; // no split drawn yet
  narrowUp(bets, cnj, countg);
  return typed | seekSplit();
}

unsigned zunoSession::down() {
  const unsigned typed = completeTyping();
  if (!arrowsActive_ || countg.size() != 2) return typed;
  narrowDown(bets, cnj, countg);
  return typed | seekSplit();
}

unsigned zunoSession::seek() { return completeTyping() | seekSplit(); }

unsigned zunoSession::seekSplit() {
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
  hits_ = hitSequence(rolls, cnj);
  return showArrows | upd();
}

unsigned zunoSession::upd() {
  panelBody_ = panelText(bets, mvalues.size(), inst);
  return showPanel | (hits_.empty() ? showNothing : showChart);
}

std::string zunoSession::mayQuit() {
  completeTyping();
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

unsigned zunoSession::changeHistory(const historyEdit& edit, editSource from) {
  undoSteps.record(applyEdit(mvalues, edit), from);
  for (panelLine l : {panelLine::acknowledged, panelLine::notPasted, panelLine::notCleared, panelLine::notCopied,
                      panelLine::stepFailed})
    setLine(l, "");
  loadSaveDisplay(edit);
  resetBets();
  return showColumn | showPanel | seekSplit();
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
