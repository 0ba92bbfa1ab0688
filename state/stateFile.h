#pragma once
// The state file: one byte per roll, oldest first, nothing else; where it is
// kept, and how it is read and replaced without ever losing a result.
#include <cstddef>
#include <string>
#include <vector>

#include "state/filesystem.h"
#include "state/history.h"

class lastSave;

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

// How the program was started: from its own folder (a build tree, a copy in
// ~/bin), or installed, whose folder is the system's and never holds results.
enum class runFrom { ownFolder, installation };

// Run from its own folder: beside the program (`programDir`/zuno.val) when that
// folder is writable and the name is a regular file (a link to one counts as
// its target), or is free while no per-user file exists; otherwise
// `userDir`/zuno.val, made with mode 0700. While the per-user file does not
// exist yet, a file beside the program is read (never written).
// Installed: `userDir`/zuno.val only; nothing beside the program is read or written.
statePlace chooseStatePlace(const std::string& programDir, const std::string& userDir, runFrom from);

// $XDG_STATE_HOME/zuno, or ~/.local/state/zuno.
std::string userStateDir();

// The lock file that keeps a second program off the same state file.
std::string lockPathFor(const statePlace& place);

// What became of the results file's old bytes before a save, for the panel.
struct setAsideResult {
  enum kindOf { nothingToKeep, kept, notKept } kind = nothingToKeep;
  bool unreadable = false; // the file could not be read; else it held bytes that are not results
  bool changed = false;    // found so after another program changed it, not at start
  int readError = 0;       // unreadable: why
  int error = 0;           // notKept: why
  std::string keptAs;      // kept: the name it has now
};

// Why the history in memory is not on disk after a save.
struct saveProblem {
  enum kindOf { none, oldFileNotKept, notWritten } kind = none;
  int error = 0;
  bool unreadable = false; // oldFileNotKept: the old file was one that cannot be read
};

// The saved history at one place. A file that cannot be read whole, or whose
// bytes are not all rolls, is set aside (linked, else renamed, as `.unreadable`;
// linked or copied as `.bad`) before it is first replaced; while that fails
// nothing is written, so no result the file holds is ever lost. Nor is a change another
// program makes: the file last read or written is noted, and one found changed
// is read again before a save. A file larger than kMaxInputBytes is never read
// and counts as unreadable.
//
// A save is three steps, in this order: noticeChange, keepOldFile, write. The
// caller owns the history: nothing here changes the one it passes.
class stateStore {
public:
  stateStore() = default;
  explicit stateStore(statePlace place) : place_(std::move(place)) {}

  // Appends the saved rolls to `rolls`. True when the file must be written
  // now to match them (it is missing, elsewhere, or not exactly the rolls).
  bool load(std::vector<int>& rolls);

  // The history the file holds when another program changed it.
  struct outsideChange {
    bool reread = false;    // `rolls` is the file's history with every unsaved edit on top
    std::vector<int> rolls;
  };
  // Notes `edit` (already applied to the history in memory) as not yet saved
  // and looks whether the file is still the one last read or written. A file
  // changed by another program is read again; one that is gone, or is not a
  // file, holds no history (the one in memory is then the only copy); one that
  // cannot be read is to be set aside by keepOldFile and never taken as empty.
  outsideChange noticeChange(const historyEdit& edit = {});

  // Keeps the file's bytes under another name when they must not be replaced
  // (unreadable, or bytes that are not results). Retried at every save until
  // it works: while it fails (notKept), the file must not be written.
  setAsideResult keepOldFile();

  // Replaces the file with `rolls`, the whole history: 0 once it is safely on
  // disk, else an errno value (the edits noted stay unsaved for the next save).
  int write(const std::vector<int>& rolls);

  // Every write from now on is first copied to `copy` (null: none), for a
  // last save made from a signal handler.
  void keepLastSaveIn(lastSave* copy) { lastSave_ = copy; }

  // True while edits are not safely on disk; what they are, as one edit.
  bool unsaved() const { return !isNoEdit(unsaved_) || !isNoEdit(undurable_); }
  historyEdit unsavedEdit() const { return composeEdits(undurable_, unsaved_); }

private:
  enum class aside { none, unreadable, oddBytes };
  // Reads the file at `path` into `rolls`, noting it and what must be set
  // aside; the error of the read, 0 when it was whole.
  int readSaved(const std::string& path, std::vector<int>& rolls, bool samePlace);

  statePlace place_;
  aside pending_ = aside::none;
  int unreadable_ = 0;   // why the file pending as unreadable could not be read
  bool changed_ = false; // it was found changed while in use, not at start
  bool replacesUnreadable_ = false; // the file still at the name was kept aside unread
  fileId known_;         // the file at saveTo as last read or written
  historyEdit unsaved_;  // every edit since then, as one
  historyEdit undurable_; // edits in the file that a crash may still undo (its folder not synced)
  lastSave* lastSave_ = nullptr;
};
