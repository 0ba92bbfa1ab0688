#include "state/clearedFile.h"

#include "state/filesystem.h"
#include "state/stateFile.h"

std::string clearedPathFor(const std::string& statePath) {
  return statePath.empty() ? "" : statePath + ".cleared";
}

int keepCleared(const std::string& clearedPath, const std::vector<int>& rolls) {
  if (rolls.empty()) return 0;
  return writeFileAtomically(clearedPath, encodeRolls(rolls));
}

bool readCleared(const std::string& clearedPath, std::vector<int>& rolls) {
  std::vector<unsigned char> bytes;
  if (clearedPath.empty() || readRegularFile(clearedPath, bytes) != 0) return false;
  std::vector<int> cleared;
  if (decodeRolls(bytes, cleared)) return false;
  rolls = std::move(cleared);
  return true;
}
