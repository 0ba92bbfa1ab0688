#include "state/clearedFile.h"

#include "state/filesystem.h"
#include "state/stateFile.h"

namespace {
const std::string kSuffix = ".cleared";
}

std::string clearedPathFor(const std::string& statePath) {
  return statePath.empty() ? "" : statePath + kSuffix;
}

int keepCleared(const std::string& clearedPath, const std::vector<int>& rolls, const std::string& statePath) {
  if (rolls.empty()) return 0;
  std::string results = statePath;
  if (results.empty() && clearedPath.size() > kSuffix.size() &&
      clearedPath.compare(clearedPath.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
    results = clearedPath.substr(0, clearedPath.size() - kSuffix.size());
  // Who may read the results may read what was cleared from them; the player
  // always can, or a restore after a restart would fail.
  const pathInfo from = inspectPath(results);
  const unsigned mode = (from.kind == pathInfo::regular ? from.mode & 0777 : newFileMode()) | 0600;
  // A link here could lead to any file of the player's; a folder or FIFO is not ours.
  return replaceOwnFile(clearedPath, encodeRolls(rolls), mode);
}

bool readCleared(const std::string& clearedPath, std::vector<int>& rolls) {
  std::vector<unsigned char> bytes;
  if (clearedPath.empty()) return false;
  const int err = readRegularFile(clearedPath, bytes);
  std::vector<int> cleared;
  const bool odd = !err && decodeRolls(bytes, cleared);
  // Kept under another name, so the next clear does not write over it.
  if (err == EACCES || err == EFBIG || err == EIO) setAside(clearedPath, "unreadable", asideBy::moving);
  if (odd) setAside(clearedPath, "bad", asideBy::moving);
  if (err || odd) return false;
  rolls = std::move(cleared);
  return true;
}
