#pragma once
// Where a clear keeps the results it removed (the results file's name plus
// ".cleared"), so that the clear can be undone after a restart.
#include <string>
#include <vector>

// The cleared file that belongs to the results file `statePath`; "" for "".
std::string clearedPathFor(const std::string& statePath);

// Writes `rolls` to `clearedPath` the way the results are written (a fresh
// file renamed into place), replacing the previous batch. The name itself is
// written, never followed: a link, folder or FIFO there gives EINVAL. The new
// file's permission bits are those of the results file `statePath` (derived
// from `clearedPath` when ""), with the owner's read and write added, never an
// old cleared file's. 0 when they are safely on disk, else an errno value;
// nothing is written for an empty list.
int keepCleared(const std::string& clearedPath, const std::vector<int>& rolls, const std::string& statePath = "");

// The results of the last clear; false when there is none. A file at that name
// that cannot be read (no permission, larger than kMaxInputBytes) or holds
// bytes that are not results is set aside (renamed `.unreadable` or `.bad`)
// before a clear could replace it.
bool readCleared(const std::string& clearedPath, std::vector<int>& rolls);
