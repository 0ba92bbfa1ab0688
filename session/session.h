#pragma once
// The program without its window: the roll history and where it is kept, undo
// and redo, the bets and the split on show, and what the panel says. Every
// action of the player is one call; it returns what the window must show
// anew, and the window reads it from here. Nothing here touches a widget.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/memoryLimits.h"
#include "engine/splitEngine.h"
#include "session/keyIntent.h"
#include "session/sentences.h"
#include "session/typedRolls.h"
#include "state/history.h"
#include "state/historyText.h"
#include "state/stateFile.h"
#include "state/transfer.h"
#include "state/undoStack.h"

// What an action changed, for the window to show again (a bit mask).
enum shown : unsigned {
  showNothing = 0,
  showColumn = 1, // the history column
  showPanel = 2,  // the status panel's text
  showChart = 4,  // the candles, fitted anew
  showArrows = 8, // the arrows' labels and whether they are active
  showTyping = 16, // the waiting digit: its button drawn pressed, the pause (kPauseMs) timed anew or no longer
};

// The panel's lines above its text, in the order they are shown. The first
// says what undo, redo or a paste just did (in the colour of ordinary text);
// the others are red. All but reloaded, setAside, notLocked and notSaved speak of the
// player's last step: they go at the next change of the history, and a failed
// step replaces the news of the one before. stepFailed: the memory or a
// thread a step needed could not be had.
// notTaken: presses made during a transfer that could not wait for it.
enum class panelLine {
  acknowledged, reloaded, setAside, notLocked, notSaved, notPasted, notCleared, notCopied, notTaken, stepFailed,
  count
};

// What the player did while a paste or a drop was being read, kept to be done
// after it: a click on a result button or another of the window's steps, a typed key.
enum class heldStep { roll, digit, enter, backspace, del, clear, up, down, middle, undo, redo };

class zunoSession {
public:

  // The history is kept at `place`; `clearedPath` is where a clear keeps what
  // it removes ("" keeps nothing).
  zunoSession(statePlace place, std::string clearedPath);

  // Times everything on `clock` (null: the monotonic clock), so that tests
  // decide it: the search's box, the typing pause and the transfers.
  void useClock(msClock* clock) { engine_.useClock(clock); }
  msClock& clock() { return engine_.clock(); }
  // Reads the memory limits a paste is checked against (null: the process's
  // own), so tests decide them.
  void useLimits(memoryLimits (*limits)()) { limits_ = limits ? limits : currentLimits; }
  // Keeps a copy of every save in `copy`, for the last save a signal handler
  // makes when this program cannot (lastSave.h).
  void keepLastSaveIn(lastSave* copy) { stateAt.keepLastSaveIn(copy); }
  // Runs once a search has started, before its long run: the window paints
  // the state it starts from (the arrows active again).
  void onSearchStart(std::function<void()> paint) { searchStarts_ = std::move(paint); }

  // At start-up, with the history empty: reads the saved results, writes them
  // back where they must be, and offers the results of the last clear as the
  // oldest undo step. No search runs.
  unsigned loadHistory();
  // Says in the panel that no lock could be had, and why (an errno value).
  void notLockedBecause(int err);

  // Typed results. 0 and 4..9 are entered at once; a 1, 2 or 3 waits for a
  // second digit (10..36), its button drawn pressed, until a digit that
  // cannot follow, Return, a pause of kPauseMs or any other action:
  // every action of the player enters a waiting digit first, in the order typed.
  static constexpr long long kPauseMs = 800;
  unsigned typeDigit(int d);             // 0..9
  unsigned typedReturn();                // Return, keypad Enter: the waiting digit alone
  unsigned typedBackspace();             // drops a waiting digit; otherwise "del."
  // The toolkit's timer for the pause fired. Timers are hints (one can fire
  // at once after the program was stopped, or after a storm of events): the
  // digit is entered only once kPauseMs have passed on clock() since it was
  // typed; otherwise it still waits (showTyping) and the timer is armed
  // again for pauseLeft().
  unsigned pauseEnded();
  // Seconds until the pause of the waiting digit is over, on clock().
  double pauseLeft();
  unsigned pressComing();                // a click's press, or a step of the window's own
  int waitingDigit() const { return typing_.waiting(); } // 1..3, or -1
  // Whether a key of that action acts now, from what the session shows: the
  // arrows' and the middle button's keys only while their buttons are active
  // (or a digit waits, which they enter first); otherwise the key goes on to
  // the widgets (the history column scrolls).
  bool takesKey(keyAction action) const;

  // The player's actions. Each is a change of the history like any other:
  // saved at once, the bets started again, a split searched for.
  unsigned enterRoll(int roll);          // a click or a typed result, 0..36
  unsigned delLast();                    // "del.": nothing at all on an empty history
  unsigned clearAll();                   // "clear": only once what it removes is kept
  unsigned undo();                       // Ctrl+Z; nothing when there is no step
  unsigned redo();                       // Ctrl+Shift+Z, Ctrl+Y
  unsigned paste(const char* text, size_t len); // results as text, or a file list
  unsigned notPasted(const pasteProblem& why);  // a paste or drop that brought nothing
  // A paste (or, with `drop`, a drop) whose transfer did not end whole.
  unsigned notPasted(transferEnd why, bool drop);

  // A transfer under way: the window's loop runs while the other program
  // sends, and what the player does meanwhile waits for its end. Started
  // after the waiting digit is entered.
  static constexpr long long kTransferNoticeMs = 300;
  void transferStarts(bool drop);
  bool transferring() const { return transfer_.under; }
  // The window's timer for the notice fired: once kTransferNoticeMs have
  // passed on clock() the panel says that a transfer is under way and that
  // Escape cancels it (showPanel); before, nothing (armed again for
  // transferNoticeLeft() seconds).
  unsigned transferWaits();
  double transferNoticeLeft();
  // A press during the transfer: kept, in its order (`value`: the result or
  // the digit), to be done after it; the notice counts them.
  unsigned holdDuringTransfer(heldStep step, int value = 0);
  // One that cannot wait (Help, Tip, a copy, another paste, the scale keys):
  // counted, and said after the transfer.
  unsigned refusedDuringTransfer();
  // After the transfer's own outcome (paste or notPasted): the notice goes,
  // what was kept is done in its order, and the panel says so beside that outcome.
  unsigned transferEnded();
  // Ctrl+C: `text` receives the history as text for a clipboard that takes
  // `capacity` bytes; a longer one is refused (`text` left empty) and the panel says so.
  unsigned copy(size_t capacity, std::string& text);

  // A step the memory did not suffice for; what it had done stays done.
  unsigned outOfMemory();

  // The arrows narrow the bets, then search again (nothing while they are
  // inactive); the middle button searches again. An arrow's press is a step
  // of undo and redo: undone, the bets, the split, its counters, the keeps
  // and the chart shown before it are back; redone, those it left; no search
  // runs for either.
  unsigned up();
  unsigned down();
  unsigned seek();

  // Quitting: a waiting digit is entered first; then "" when nothing is lost
  // (a last save is tried first), otherwise the question to put to the
  // player, who may still choose to quit.
  std::string mayQuit();

  // The end of the program that cannot ask (a signal, the X server gone): a
  // typed digit still waiting is added, and the same last save as quitting's
  // is tried. No search runs: nothing is shown again.
  void finishBeforeExit();

  // What the window shows.
  const std::vector<int>& history() const { return mvalues; }
  std::string columnHtml() const;
  std::string panelHtml() const;
  // The charted side's hits over the last 24 results; empty before a search.
  const std::vector<bool>& chartHits() const { return hits_; }
  static constexpr int kVisibleCandles = 22; // the chart's width, in candle slots
  // What the chart says over its black: with enough results for a split and
  // none drawn yet (after a start, say), how to draw one; otherwise "".
  std::string chartNote() const;
  bool arrowsActive() const { return arrowsActive_; }       // up and down
  bool middleActive() const { return middleActive_; }       // the middle button
  // The numbers on the up and down arrows; "" before the first search.
  std::string upLabel() const;
  std::string downLabel() const;
  // The arrows' tooltips: what each does and its keys, and once a split is
  // drawn the numbers it keeps, written as the panel writes bets.
  std::string upTooltip() const;
  std::string downTooltip() const;
  const std::string& lineText(panelLine which) const { return lines_[static_cast<size_t>(which)]; }
  const std::vector<int>& betList() const { return bets; }
  uint64_t split() const { return cnj; }
  bool canUndo() const { return undoSteps.canUndo(); }
  bool canRedo() const { return undoSteps.canRedo(); }

private:
  // Every change of the history goes through here: applied, its reverse
  // filed as an undo (or redo) step, saved, the bets made fresh and a split
  // searched for. For an undo or redo, `edit` is the step on top of its stack,
  // taken off once the change is made. Whole or not at all: when the memory
  // does not suffice the history, the file and the undo steps stay as they
  // were, what was refused is said on the panel's line `line`, and false is
  // returned. `what` receives what the window must show again.
  bool changeHistory(const historyEdit& edit, editSource from, panelLine line, notMade refusal,
                     unsigned& what);
  // Enters the waiting digit, if one waits: what every action does first.
  unsigned completeTyping();
  // The search of a split for the bets (seek without a waiting digit entered first).
  unsigned seekSplit();
  // An arrow: the bets narrowed to its side (`up`: inside the split), a new
  // split searched for, and the press filed as a step.
  unsigned narrow(bool up);
  // Undoes (or redoes) the arrow's press on top of its stack.
  unsigned takeNarrowing(editSource from);
  betsShown shownNow() const;
  // "Not pasted: " and why, in words already.
  unsigned notPastedBecause(const std::string& words);
  // Saves the history after `edit`; the warnings follow the save's outcome.
  void loadSaveDisplay(const historyEdit& edit);
  // What one save did, for the panel.
  struct saveOutcome {
    bool reloaded = false; // the history was read again from the file another program changed
    // The history on show before a reload that removed results from it: kept
    // as a clear keeps what it removes (keptError: why not on disk, an errno
    // value), and put back by the undo step filed for the reload.
    std::vector<int> replaced;
    int keptError = 0;
    setAsideResult aside;
    saveProblem why;
  };
  // The save's steps. Until the last, nothing but the store changes: on
  // std::bad_alloc the history and the undo steps are as they were.
  saveOutcome saveHistory(const historyEdit& edit);
  // The panel's lines after a save.
  void noteSave(const saveOutcome& saved);
  // Files the undo step that puts back what a reload replaced, if it removed
  // results (after noteSave, which counts them; `saved.replaced` is moved from).
  // REQUIRES: room for the step (undoSteps.reserveStep).
  void fileReload(saveOutcome& saved);
  // Why reading a paste of `len` bytes (and the files it names) may not fit
  // in the memory the process may still take, in words; "" when it fits.
  std::string roomForReading(const char* text, size_t len) const;
  // Why a paste of `n` results does not fit in the memory the process may
  // still take, in words; "" when it fits.
  std::string roomForPaste(size_t n) const;
  // Room for the undo steps a change may file (its own and a reload's), made
  // before a step on top of a stack is referred to (making it may move the
  // stack); false, said in the panel, when there is none.
  bool roomForStep(unsigned& what);
  // The state after a search that could not get its memory: no split.
  unsigned noSplit();
  // A fresh bet list, and no split judged for the new history.
  void resetBets();
  // The panel's text and the chart after a search.
  unsigned upd();
  void setLine(panelLine which, std::string text) { lines_[static_cast<size_t>(which)] = std::move(text); }

  std::vector<int> mvalues; // roll history, oldest first
  stateStore stateAt;
  saveProblem notSavedWhy_; // why the last save did not reach the disk
  std::string clearedFile;
  undoStack undoSteps;
  std::vector<int> bets;    // numbers still bet on, ascending
  uint64_t cnj = 0;         // the split on show; 0 before the first search
  std::vector<int> countg;  // {bets outside cnj, inside it}; empty before the first search
  std::vector<int> upKeeps_, downKeeps_; // the bets inside cnj and outside it, at the last search
  splitEngine engine_;      // the search, and the splits judged since the history last changed
  std::vector<bool> hits_;
  typedRolls typing_;
  long long typedAtMs_ = 0; // when the waiting digit was typed, on clock()
  struct heldInput {
    heldStep step;
    int value;
  };
  struct transferState {
    bool under = false, drop = false, noticed = false;
    long long startMs = 0;
    std::vector<heldInput> held;
    size_t refused = 0;
  } transfer_;
  unsigned doHeld(const heldInput& in);
  void setTransferNotice();

  bool arrowsActive_ = false, middleActive_ = true;
  std::string panelBody_;
  std::array<std::string, static_cast<size_t>(panelLine::count)> lines_;

  memoryLimits (*limits_)() = currentLimits;
  std::function<void()> searchStarts_;
};
