#include "session/session.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "engine/bets.h"
#include "session/instructions.h"
#include "session/panelHtml.h"
#include "session/sentences.h"
#include "state/clearedFile.h"
#include "state/filesystem.h"
#include "state/historyText.h"

zunoSession::zunoSession(statePlace place, std::string clearedPath)
    : stateAt(std::move(place)), clearedFile(std::move(clearedPath)), bets(freshBets()), panelBody_(inst) {}

unsigned zunoSession::loadHistory() {
  if (stateAt.load(mvalues)) loadSaveDisplay({});
  std::vector<int> cleared;
  historyEdit restore;
  // Comes after the load, since restoreCleared is given the history just read.
  if (readCleared(clearedFile, cleared) && restoreCleared(cleared, mvalues, restore))
    undoSteps.addOldest(std::move(restore));
  return showColumn | showPanel;
}

void zunoSession::notLockedBecause(int err) { setLine(panelLine::notLocked, notLockedText(err)); }

unsigned zunoSession::completeTyping() {
  const int roll = typing_.complete();
  if (roll < 0) return showNothing;
  unsigned what = 0;
  changeHistory(historyEdit::add(roll), editSource::player, panelLine::stepFailed, notMade::change, what);
  return showTyping | what;
}

unsigned zunoSession::typeDigit(int d) {
  if (d < 0 || d > 9) return showNothing;
  int rolls[2];
  const int n = typing_.digit(d, rolls);
  if (typing_.waiting() >= 0) typedAtMs_ = clock().freshMs();
  unsigned what = showTyping; // a digit waits now, or no longer
  for (int i = 0; i < n; ++i) {
    unsigned changed = 0;
    changeHistory(historyEdit::add(rolls[i]), editSource::player, panelLine::stepFailed, notMade::change, changed);
    what |= changed;
  }
  return what;
}

unsigned zunoSession::typedReturn() { return completeTyping(); }
unsigned zunoSession::pauseEnded() {
  if (typing_.waiting() < 0) return showNothing;
  if (clock().freshMs() - typedAtMs_ < kPauseMs) return showTyping; // early: timed again for what is left
  return completeTyping();
}

double zunoSession::pauseLeft() {
  const long long left = kPauseMs - (clock().freshMs() - typedAtMs_);
  return left > 0 ? static_cast<double>(left) / 1000.0 : 0.0;
}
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
  unsigned what = 0;
  changeHistory(historyEdit::add(roll), editSource::player, panelLine::stepFailed, notMade::change, what);
  return typed | what;
}

unsigned zunoSession::delLast() {
  const unsigned typed = completeTyping();
  if (mvalues.empty()) return typed; // nothing to drop: no save, no reset, no search
  unsigned what = 0;
  changeHistory(historyEdit::dropLast(), editSource::player, panelLine::stepFailed, notMade::change, what);
  return typed | what;
}

unsigned zunoSession::clearAll() {
  const unsigned typed = completeTyping();
  // What a clear removes is on disk before it goes, or the clear waits: a
  // restart must never offer an older batch than the last clear's.
  if (!mvalues.empty() && !clearedFile.empty()) {
    int err = 0;
    try {
      err = keepCleared(clearedFile, mvalues);
    } catch (const std::bad_alloc&) {
      err = ENOMEM;
    }
    if (err) {
      setLine(panelLine::acknowledged, "");
      setLine(panelLine::notCleared, notClearedText(clearedFile, err));
      return typed | showPanel;
    }
  }
  unsigned what = 0;
  changeHistory(historyEdit::clear(), editSource::player, panelLine::stepFailed, notMade::change, what);
  return typed | what;
}

unsigned zunoSession::undo() {
  const unsigned typed = completeTyping();
  if (!undoSteps.canUndo()) return typed;
  const size_t before = mvalues.size();
  unsigned what = 0;
  if (!roomForStep(what)) return typed | what;
  if (undoSteps.nextUndo().narrowing) return typed | takeNarrowing(editSource::undo);
  if (!changeHistory(undoSteps.nextUndo().edit, editSource::undo, panelLine::stepFailed, notMade::undo, what))
    return typed | what;
  setLine(panelLine::acknowledged, undoneText(before, mvalues.size()));
  return typed | what;
}

unsigned zunoSession::redo() {
  const unsigned typed = completeTyping();
  if (!undoSteps.canRedo()) return typed;
  unsigned what = 0;
  if (!roomForStep(what)) return typed | what;
  if (undoSteps.nextRedo().narrowing) return typed | takeNarrowing(editSource::redo);
  // Named before it is taken off its stack: the change may bring the history back from elsewhere.
  const std::string said = redoneText(undoSteps.nextRedo().edit, mvalues.size());
  if (!changeHistory(undoSteps.nextRedo().edit, editSource::redo, panelLine::stepFailed, notMade::redo, what))
    return typed | what;
  setLine(panelLine::acknowledged, said);
  return typed | what;
}

unsigned zunoSession::paste(const char* text, size_t len) {
  const unsigned typed = completeTyping();
  if (const std::string why = roomForReading(text, len); !why.empty()) return typed | notPastedBecause(why);
  pastedRolls got = readPastedRolls(text, len);
  if (!got.ok) return typed | notPasted(got.problem);
  const size_t n = got.rolls.size();
  // Refused with a reason, rather than taken to a limit where the kernel ends the program.
  if (const std::string why = roomForPaste(n); !why.empty()) return typed | notPastedBecause(why);
  unsigned what = 0;
  if (!changeHistory({0, std::move(got.rolls)}, editSource::player, panelLine::notPasted, notMade::paste, what))
    return typed | what;
  setLine(panelLine::acknowledged, pastedText(n));
  return typed | what;
}

bool zunoSession::roomForStep(unsigned& what) {
  try {
    undoSteps.reserveStep(2); // as changeHistory makes it: the change's step, and a reload's
    return true;
  } catch (const std::bad_alloc&) {
    setLine(panelLine::acknowledged, "");
    setLine(panelLine::stepFailed, notMadeText(notMade::change));
    what = showPanel;
    return false;
  }
}

std::string zunoSession::roomForReading(const char* text, size_t len) const {
  // The files a list names are read whole; every result takes at least two
  // bytes of text (a digit and a separator) and four once read.
  size_t bytes = len, files = 0;
  if (looksLikeFileList(text, len)) {
    const std::vector<std::string> paths = fileUriPaths(std::string(text, len));
    if (!paths.empty()) bytes = 0; // a list of files: their text is read, not the list's
    for (const std::string& path : paths) {
      const fileId id = identify(path);
      if (id.exists && id.size > 0) files += static_cast<size_t>(id.size);
    }
  }
  if (files > kMaxInputBytes || len > kMaxInputBytes) return ""; // refused for its size anyway, unread
  bytes += files;
  const size_t need = files + (bytes + 1) / 2 * sizeof(int) + (size_t{32} << 20);
  const memoryLimits m = limits_();
  const memoryBound bound = tightestBelow(m, need);
  if (bound == memoryBound::none) return "";
  return noRoomToReadText(bytes, need, bound, roomOf(m, bound));
}

std::string zunoSession::roomForPaste(size_t n) const {
  // Beyond the parsed results themselves: the history's new block when it
  // has no room (both live while it moves), the change kept until it is saved
  // (with what is not saved yet, counted whole, and once more for the copy
  // kept in case the save fails), the file's bytes, and a margin for the
  // search after it and the allocator.
  const size_t h = mvalues.size(), ints = sizeof(int);
  const size_t growth = mvalues.capacity() < h + n ? (h + n) * ints : 0;
  const size_t kept = (n + (stateAt.unsaved() ? 2 * h : 0)) * ints;
  const size_t need = growth + kept + (h + n) + (size_t{32} << 20);
  const memoryLimits m = limits_();
  const memoryBound bound = tightestBelow(m, need);
  if (bound == memoryBound::none) return "";
  return noRoomToPasteText(n, need, bound, roomOf(m, bound));
}

unsigned zunoSession::notPasted(const pasteProblem& why) {
  return completeTyping() | notPastedBecause(pasteProblemText(why));
}

unsigned zunoSession::notPastedBecause(const std::string& words) {
  setLine(panelLine::acknowledged, ""); // news of a step before this one
  setLine(panelLine::notPasted, "Not pasted: " + words);
  return showPanel;
}

unsigned zunoSession::notPasted(transferEnd why, bool drop) {
  return completeTyping() | notPastedBecause(notTransferredText(why, drop));
}

void zunoSession::transferStarts(bool drop) {
  transfer_ = {};
  transfer_.under = true;
  transfer_.drop = drop;
  transfer_.startMs = clock().freshMs();
}

unsigned zunoSession::transferWaits() {
  if (!transfer_.under || transfer_.noticed || transferNoticeLeft() > 0) return showNothing;
  transfer_.noticed = true;
  setTransferNotice();
  return showPanel;
}

double zunoSession::transferNoticeLeft() {
  const long long left = kTransferNoticeMs - (clock().freshMs() - transfer_.startMs);
  return left > 0 ? static_cast<double>(left) / 1000.0 : 0.0;
}

void zunoSession::setTransferNotice() {
  setLine(panelLine::acknowledged,
          transferUnderWayText(transfer_.drop, transfer_.held.size() + transfer_.refused));
}

unsigned zunoSession::holdDuringTransfer(heldStep step, int value) {
  if (!transfer_.under) return doHeld({step, value});
  transfer_.held.push_back({step, value});
  if (!transfer_.noticed) return showNothing;
  setTransferNotice();
  return showPanel;
}

unsigned zunoSession::refusedDuringTransfer() {
  ++transfer_.refused;
  if (!transfer_.noticed) return showNothing;
  setTransferNotice();
  return showPanel;
}

unsigned zunoSession::doHeld(const heldInput& in) {
  switch (in.step) {
  case heldStep::roll: return enterRoll(in.value);
  case heldStep::digit: return typeDigit(in.value);
  case heldStep::enter: return typedReturn();
  case heldStep::backspace: return typedBackspace();
  case heldStep::del: return delLast();
  case heldStep::clear: return clearAll();
  case heldStep::up: return up();
  case heldStep::down: return down();
  case heldStep::middle: return seek();
  case heldStep::undo: return undo();
  case heldStep::redo: return redo();
  }
  return showNothing;
}

unsigned zunoSession::transferEnded() {
  transferState ended = std::move(transfer_);
  transfer_ = {};
  if (ended.held.empty() && ended.refused == 0) return showNothing;
  // The transfer's outcome stays said: the steps done after it are the player's from before it ended.
  const std::string outcome = lineText(panelLine::acknowledged), notPastedLine = lineText(panelLine::notPasted);
  unsigned what = showPanel;
  for (const heldInput& in : ended.held) what |= doHeld(in);
  if (!ended.held.empty()) setLine(panelLine::acknowledged, heldDoneText(outcome, ended.drop));
  if (lineText(panelLine::notPasted).empty()) setLine(panelLine::notPasted, notPastedLine);
  setLine(panelLine::notTaken, ended.refused ? notTakenText(ended.refused, ended.drop) : "");
  return what;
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

unsigned zunoSession::up() { return narrow(true); }
unsigned zunoSession::down() { return narrow(false); }

unsigned zunoSession::narrow(bool up) {
  const unsigned typed = completeTyping();
  if (!arrowsActive_ || countg.size() != 2) return typed; // no split drawn yet
  // Every allocation first: the step's room, and what the press leaves is no
  // larger than what it started from.
  undoStep step;
  step.narrowing = true;
  step.up = up;
  step.before = shownNow();
  step.after = step.before;
  undoSteps.reserveStep();
  if (up) narrowUp(bets, cnj, countg);
  else narrowDown(bets, cnj, countg);
  const unsigned what = seekSplit();
  betsShown& after = step.after;
  after.bets = bets;
  after.countg = countg;
  after.upKeeps = upKeeps_;
  after.downKeeps = downKeeps_;
  after.split = cnj;
  after.hits = hits_;
  after.arrowsActive = arrowsActive_;
  after.middleActive = middleActive_;
  undoSteps.record(std::move(step), editSource::player);
  return typed | what;
}

betsShown zunoSession::shownNow() const {
  return {bets, countg, upKeeps_, downKeeps_, cnj, hits_, arrowsActive_, middleActive_};
}

unsigned zunoSession::takeNarrowing(editSource from) {
  const bool undoing = from == editSource::undo;
  const undoStep& next = undoing ? undoSteps.nextUndo() : undoSteps.nextRedo();
  betsShown shown = undoing ? next.before : next.after; // copied before anything changes
  const std::string said = narrowingText(undoing, next.up, shown.bets.size());
  undoStep step = undoing ? undoSteps.takeUndo() : undoSteps.takeRedo();
  undoSteps.record(std::move(step), from);
  bets.swap(shown.bets);
  countg.swap(shown.countg);
  upKeeps_.swap(shown.upKeeps);
  downKeeps_.swap(shown.downKeeps);
  cnj = shown.split;
  hits_.swap(shown.hits);
  arrowsActive_ = shown.arrowsActive;
  middleActive_ = shown.middleActive;
  setLine(panelLine::acknowledged, said);
  return showArrows | upd();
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
  try {
    const rollWindow rolls = lastRolls(mvalues);
    const splitChoice choice = engine_.search(rolls, bets, searchStarts_);
    cnj = choice.cnj;
    countg = {choice.countg[0], choice.countg[1]};
    upKeeps_.clear();
    downKeeps_.clear();
    for (int b : bets) (cnj >> b & 1 ? upKeeps_ : downKeeps_).push_back(b);
    hits_ = hitSequence(rolls, cnj);
  } catch (const std::bad_alloc&) {
    return noSplit();
  }
  // Said once: from then on the engine works without the thread, as well as it can.
  if (const int err = engine_.threadRefused()) setLine(panelLine::stepFailed, noHelperThreadText(err));
  return showArrows | upd();
}

unsigned zunoSession::noSplit() {
  // Arrows that would narrow the fresh bets by an older split stay off; the middle button tries again.
  arrowsActive_ = false;
  middleActive_ = true;
  cnj = 0;
  countg.clear();
  setLine(panelLine::stepFailed, noSplitText());
  return showArrows | showPanel;
}

unsigned zunoSession::upd() {
  panelBody_ = panelText(bets, mvalues.size(), inst);
  // hits_ outlives its search, so a refreshOnly after an earlier search can ask for the chart too.
  return showPanel | (hits_.empty() ? showNothing : showChart);
}

std::string zunoSession::mayQuit() {
  completeTyping();
  if (!stateAt.unsaved()) return "";
  try {
    loadSaveDisplay({}); // one more try: room may have been made since
  } catch (const std::bad_alloc&) {
    // The question below says what is not saved.
  }
  return stateAt.unsaved() ? unsavedText(stateAt.unsavedEdit(), notSavedWhy_) : "";
}

void zunoSession::finishBeforeExit() {
  const int waitingRoll = typing_.complete();
  if (waitingRoll >= 0) {
    const historyEdit edit = historyEdit::add(waitingRoll);
    undoSteps.record(applyEdit(mvalues, edit), editSource::player);
    loadSaveDisplay(edit);
  } else if (stateAt.unsaved()) {
    loadSaveDisplay({});
  }
}

std::string zunoSession::columnHtml() const { return historyHtml(mvalues); }

std::string zunoSession::chartNote() const {
  return planSeek(mvalues.size(), bets.size()) == seekPlan::search && hits_.empty() ? noSplitYetText() : "";
}

std::string zunoSession::panelHtml() const {
  std::string html;
  // The first line is news, not a warning: it is shown in the ordinary colour.
  if (!lines_[0].empty()) html += noticeHtml(lines_[0]);
  // Starts at 1 because slot 0, the news, is already out; the order of the panelLine values is the
  // order on the panel.
  for (size_t i = 1; i < lines_.size(); ++i)
    if (!lines_[i].empty()) html += warningHtml(lines_[i]);
  return html + panelBody_;
}

// With countg {18, 19}, up shows 19 (inside cnj) and down shows 18 (outside it).
std::string zunoSession::upLabel() const { return countg.size() == 2 ? std::to_string(countg[1]) : ""; }
std::string zunoSession::downLabel() const { return countg.size() == 2 ? std::to_string(countg[0]) : ""; }

std::string zunoSession::upTooltip() const {
  return tooltipText(tip::up) + (countg.size() == 2 ? keepsText(upKeeps_) : "");
}

std::string zunoSession::downTooltip() const {
  return tooltipText(tip::down) + (countg.size() == 2 ? keepsText(downKeeps_) : "");
}

bool zunoSession::changeHistory(const historyEdit& edit, editSource from, panelLine line, notMade refusal,
                                unsigned& what) {
  const auto refuse = [&] {
    setLine(panelLine::acknowledged, "");
    setLine(line, notMadeText(refusal));
    what = showColumn | showPanel;
    return false;
  };
  // Every allocation the change needs comes first, then the save's: until the
  // save is done, a change that cannot get its memory is undone whole.
  historyEdit inverse;
  try {
    inverse = prepareEdit(mvalues, edit);
    undoSteps.reserveStep(2); // the change's, and a reload's found by its save
  } catch (const std::bad_alloc&) {
    return refuse();
  }
  commitEdit(mvalues, edit);
  saveOutcome saved;
  try {
    stateStore before = stateAt; // small while saves work: nothing is waiting to be saved then
    try {
      saved = saveHistory(edit);
    } catch (const std::bad_alloc&) {
      stateAt = std::move(before); // the file is still the one it knows: it is written last
      throw;
    }
  } catch (const std::bad_alloc&) {
    commitEdit(mvalues, inverse); // within the room made for the change
    return refuse();
  }
  // A history read again from the file has no steps left to take, unless the
  // history it replaced comes back first (the reload's own step, on top).
  if (!saved.reloaded || !saved.replaced.empty()) {
    if (from == editSource::undo) undoSteps.takeUndo(); // `edit` was that step
    if (from == editSource::redo) undoSteps.takeRedo();
    undoSteps.record(std::move(inverse), from);
  }
  for (panelLine l : {panelLine::acknowledged, panelLine::notPasted, panelLine::notCleared, panelLine::notCopied,
                      panelLine::notTaken, panelLine::stepFailed})
    setLine(l, "");
  noteSave(saved);
  fileReload(saved);
  resetBets();
  what = showColumn | showPanel | seekSplit();
  return true;
}

void zunoSession::loadSaveDisplay(const historyEdit& edit) {
  undoSteps.reserveStep();
  saveOutcome saved = saveHistory(edit);
  noteSave(saved);
  fileReload(saved);
}

void zunoSession::fileReload(saveOutcome& saved) {
  if (saved.replaced.empty()) return;
  undoSteps.record(historyEdit{historyEdit::kAll, std::move(saved.replaced)}, editSource::player);
}

zunoSession::saveOutcome zunoSession::saveHistory(const historyEdit& edit) {
  // Every step that allocates comes before the history or the undo steps
  // change: a save that runs out of memory leaves them as they were.
  stateStore::outsideChange change = stateAt.noticeChange(edit);
  saveOutcome saved;
  saved.reloaded = change.reread && change.rolls != mvalues;
  // A reload that takes results off the screen keeps them first, as a clear
  // does: on disk, for undo after a restart too. Only adding to them keeps nothing.
  // The results this step appends are appended to the file's too: compared are those before them.
  const size_t mine = edit.drop == 0 ? std::min(edit.append.size(), mvalues.size()) : 0;
  const size_t had = mvalues.size() - mine;
  const bool removes = saved.reloaded && !(change.rolls.size() >= had &&
                                           std::equal(mvalues.begin(), mvalues.begin() + had, change.rolls.begin()));
  if (removes && !clearedFile.empty()) saved.keptError = keepCleared(clearedFile, mvalues);
  // The file's bytes are kept aside first when they must be; until they are, it is not written.
  saved.aside = stateAt.keepOldFile();
  if (saved.aside.kind == setAsideResult::notKept)
    saved.why = {saveProblem::oldFileNotKept, saved.aside.error, saved.aside.unreadable};
  else if (const int err = stateAt.write(saved.reloaded ? change.rolls : mvalues))
    saved.why = {saveProblem::notWritten, err, false};
  if (saved.reloaded) {
    if (removes) saved.replaced.swap(mvalues);
    mvalues = std::move(change.rolls);
    // The history was replaced under the player's edits: steps back from it no
    // longer apply, unless the reload's own step puts it back first.
    if (!removes) undoSteps.clear();
  }
  return saved;
}

void zunoSession::noteSave(const saveOutcome& saved) {
  notSavedWhy_ = saved.why;
  setLine(panelLine::notSaved, notSavedText(saved.why));
  setLine(panelLine::reloaded, !saved.reloaded         ? ""
                               : saved.replaced.empty() ? reloadedText()
                                                        : reloadKeptText(saved.replaced.size(), clearedFile,
                                                                         saved.keptError));
  setLine(panelLine::setAside, setAsideText(saved.aside));
}

void zunoSession::resetBets() {
  bets = freshBets();
  engine_.newHistory();
}
