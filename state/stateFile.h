#pragma once
// The state file: one byte per roll, oldest first, nothing else; where it is
// kept, and how it is read and replaced without ever losing a result.
#include <cstddef>
#include <string>
#include <vector>

#include "state/filesystem.h"
#include "state/history.h"

// Appends to `rolls` the bytes that are wheel numbers (each read as a signed
// 8-bit value, 0..36) and skips the others, since a roll is later used as a bit
// index into a 37-bit set. True when a byte was skipped.
bool decodeRolls(const std::vector<unsigned char>& bytes, std::vector<int>& rolls);

// The low 8 bits of every roll, in order.
std::vector<unsigned char> encodeRolls(const std::vector<int>& rolls);

// Where the history is read from at start-up and saved to from then on.
struct statePlace {
  std::string loadFrom; // may be the file beside the program while saving goes elsewhere
  std::string saveTo;   // "" when no place can be written
  int error = 0;        // why, when saveTo is ""
};

// Beside the program (`programDir`/zuno.val) when that folder is writable and
// the name is a regular file (a link to one counts as its target), or is free
// while no per-user file exists; otherwise `userDir`/zuno.val, made with mode
// 0700. While the per-user file does not exist yet, a file beside the program
// is read (never written).
statePlace chooseStatePlace(const std::string& programDir, const std::string& userDir);

// $XDG_STATE_HOME/zuno, or ~/.local/state/zuno.
std::string userStateDir();

// The lock file that keeps a second program off the same state file.
std::string lockPathFor(const statePlace& place);

// The saved history at one place. A file that cannot be read whole, or whose
// bytes are not all rolls, is set aside (renamed `.unreadable`, or linked or
// copied as `.bad`) before it is first replaced; while that fails nothing is
// written, so no result the file holds is ever lost. Nor is a change another
// program makes: the file last read or written is noted, and one found changed
// is read again before a save. A file larger than kMaxInputBytes is never read
// and counts as unreadable.
class stateStore {
public:
  stateStore() = default;
  explicit stateStore(statePlace place) : place_(std::move(place)) {}

  // Appends the saved rolls to `rolls`. True when the file must be written
  // now to match them (it is missing, elsewhere, or not exactly the rolls).
  bool load(std::vector<int>& rolls);

  // Saves `rolls`, the history in memory once `edit` was applied to it. When
  // the file is another one than the one last read or written, its history is
  // read again, every edit not yet saved is applied to that instead, `rolls`
  // is replaced by the result and reloaded() says so (a file that is gone
  // leaves `rolls` as they are). Returns false, with
  // problem() saying why, when the rolls are not safely on disk; the edits
  // are then kept for the next save.
  bool save(std::vector<int>& rolls, const historyEdit& edit = {});

  // As save, whole or not at all when the memory does not suffice: on
  // std::bad_alloc, which passes on, the store is left as it was before and
  // the file as it was. (A file found changed by another program and read
  // again may still have replaced `rolls` by then.)
  bool saveOrNothing(std::vector<int>& rolls, const historyEdit& edit);

  // "" while the last save worked; otherwise the reason in a few words.
  const std::string& problem() const { return problem_; }

  // True when the last save found the file changed by another program and
  // replaced the history in memory.
  bool reloaded() const { return reloaded_; }

  // "" unless the last save set the file aside; then what happened, in a
  // sentence for the panel. A file changed by another program that cannot be
  // read (no permission, too large) leaves the history in memory as it is.
  const std::string& notice() const { return notice_; }

  // True while edits are in memory only.
  bool unsaved() const { return !isNoEdit(unsaved_); }
  // What quitting now would lose, and why, in a sentence or two.
  std::string unsavedText() const;

private:
  enum class aside { none, unreadable, oddBytes };
  bool fail(const std::string& reason);
  // Reads the file at `path` into `rolls`, noting it and what must be set
  // aside; the error of the read, 0 when it was whole.
  int readSaved(const std::string& path, std::vector<int>& rolls, bool samePlace);

  statePlace place_;
  aside pending_ = aside::none;
  int unreadable_ = 0;   // why the file pending as unreadable could not be read
  bool changed_ = false; // it was found changed while in use, not at start
  std::string problem_, notice_;
  fileId known_;         // the file at saveTo as last read or written
  historyEdit unsaved_;  // every edit since then, as one
  bool reloaded_ = false;
};
