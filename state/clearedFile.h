#pragma once
// Where a clear keeps the results it removed (the results file's name plus
// ".cleared"), so that the clear can be undone after a restart.
#include <string>
#include <vector>

// The cleared file that belongs to the results file `statePath`; "" for "".
std::string clearedPathFor(const std::string& statePath);

// Writes `rolls` to `clearedPath` the way the results are written (atomically),
// replacing the previous batch. 0 when they are safely on disk, else an errno
// value; nothing is written for an empty list.
int keepCleared(const std::string& clearedPath, const std::vector<int>& rolls);

// The results of the last clear; false when there is no such file or it is not
// one this program wrote (bytes that are not results).
bool readCleared(const std::string& clearedPath, std::vector<int>& rolls);
