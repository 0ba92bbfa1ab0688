#pragma once
// The sentences the panel says, worded here from what the layers below report
// (a code and its details: a path, a size, an errno). Sizes are decimal
// megabytes (10^6 bytes).
#include <cstddef>
#include <string>


#include "engine/memoryLimits.h"
#include "state/history.h"
#include "state/stateFile.h"
#include "state/transfer.h"

// A failure as a player reads it: "disk full", "folder is read-only", "not a folder"...
std::string failureText(int err);

// The results file.
std::string notSavedText(const saveProblem& why);        // "" when nothing is wrong
std::string reloadedText();                              // the file was read again
std::string setAsideText(const setAsideResult& aside);   // "" unless a file was set aside
// What quitting now would lose, and why, in a sentence or two.
std::string unsavedText(const historyEdit& unsaved, const saveProblem& why);

// A clear that could not keep what it removes in `clearedPath`.
std::string notClearedText(const std::string& clearedPath, int err);
// No lock could be had.
std::string notLockedText(int err);

// Why a paste (or, with `drop`, a drop) brought nothing, from how its transfer ended.
// REQUIRES: why != transferEnd::whole.
std::string notTransferredText(transferEnd why, bool drop);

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
