#pragma once
// Every sentence the window shows but the design's own instructions
// (instructions.h): the panel's lines, the quit question, the tooltips, the
// chart's and Tip's messages, worded here from what the layers below report (a
// code and its details: a path, a size, an errno). Sizes are decimal megabytes
// (MB of 10^6 bytes).
#include <cstddef>
#include <string>
#include <vector>


#include "engine/memoryLimits.h"
#include "state/history.h"
#include "state/historyText.h"
#include "state/stateFile.h"
#include "state/transfer.h"

// A size in whole MB of 10^6 bytes, rounded up ("18 MB": a limit is never said
// smaller than it is), or down for what a place can take, so that a text over
// a limit never reads as the limit itself.
enum class rounding { up, down };
std::string sizeText(size_t bytes, rounding r = rounding::up);

// A failure as a player reads it: "disk full", "folder is read-only", "not a
// folder", "larger than 100 MB" (EFBIG, the limit on every input)...
std::string failureText(int err);

// The results file.
std::string notSavedText(const saveProblem& why);        // "" when nothing is wrong
std::string reloadedText();                              // the file was read again
// The file was read again, and the `shown` results on show before it, which it
// did not hold, are kept in `clearedPath` (or, with `err`, only until the program ends).
std::string reloadKeptText(size_t shown, const std::string& clearedPath, int err);
std::string setAsideText(const setAsideResult& aside);   // "" unless a file was set aside
// What quitting now would lose, and why, in a sentence or two.
std::string unsavedText(const historyEdit& unsaved, const saveProblem& why);

// A clear that could not keep what it removes in `clearedPath`.
std::string notClearedText(const std::string& clearedPath, int err);
// No lock could be had.
std::string notLockedText(int err);

// Why a paste brought nothing, as the panel says it after "Not pasted: ": one
// short line of valid UTF-8 whatever the text held.
std::string pasteProblemText(const pasteProblem& problem);
std::string pastedText(size_t results);                      // "Pasted: 19 results"
std::string notPastedText(const pasteProblem& problem);      // "Not pasted: " and why

// Undo by what it did to the count of results; redo by the change it makes
// again, named before it is made on a history of `before` results.
std::string undoneText(size_t before, size_t after);         // "Undone: 26 results put back"
std::string redoneText(const historyEdit& step, size_t before); // "Redone: del."
// An arrow's press undone or redone, `bets` being bet on now: "Undone: the up arrow; 37 bets again".
std::string narrowingText(bool undone, bool up, size_t bets);

// A copy of `textBytes` that a clipboard of `capacity` bytes cannot take.
std::string notCopiedText(size_t textBytes, size_t capacity);

// A step the memory did not suffice for.
std::string outOfMemoryText();
// The search's helper thread could not be started (`err` as the system gave
// it): searches go on without it.
std::string noHelperThreadText(int err);

// The tooltips, each naming its keys from the table they are read with.
enum class tip { chart, up, down, middle, del, clear, tipButton, help, column, panel };
std::string tooltipText(tip which);
// What an arrow's tooltip adds once a split is drawn: the numbers it keeps,
// written as the panel writes bets.
std::string keepsText(const std::vector<int>& bets);

// Why a paste (or, with `drop`, a drop) brought nothing, from how its transfer ended.
// REQUIRES: why != transferEnd::whole.
std::string notTransferredText(transferEnd why, bool drop);

// A paste (or, with `drop`, a drop) under way, and how many presses made
// meanwhile wait for its end.
std::string transferUnderWayText(bool drop, size_t waiting);
// After it: its own outcome (`outcome`, maybe ""), then the presses made
// meanwhile, done since; and `refused` presses that could not wait.
std::string heldDoneText(const std::string& outcome, bool drop);
std::string notTakenText(size_t refused, bool drop);

// The memory. A change of the history that could not get its memory, and so
// was not made at all.
enum class notMade { change, undo, redo, paste };
std::string notMadeText(notMade what);
// A search that could not get its memory: no split is shown.
std::string noSplitText();
// Why a paste is refused before it is read: reading `textBytes` of text may
// take `need` bytes, and `bound` leaves `room` (for "Not pasted: ...").
std::string noRoomToReadText(size_t textBytes, size_t need, memoryBound bound, size_t room);
// Why a paste of `n` results is refused before it is applied.
std::string noRoomToPasteText(size_t n, size_t need, memoryBound bound, size_t room);

// The window's words outside the panel: the chart where there is no OpenGL,
// the quit question's window and its two answers, and the tip page's address
// shown when no browser can be started.
const char* noOpenGlText();
// Over the black chart, with enough results and no split drawn yet.
std::string noSplitYetText();
struct quitWords {
  const char* title;
  const char* stay;
  const char* quit;
};
quitWords quitQuestionWords();
std::string tipAddressText(const std::string& url);
