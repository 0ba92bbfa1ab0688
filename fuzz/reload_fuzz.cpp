// The reload: after another program replaces the results file with any bytes,
// the player's next edit goes on top of the wheel numbers it holds, the file
// then holds exactly the history in memory, and bytes that are not results
// are kept aside whole first. The first byte chooses the edit.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "check.h"
#include "state/stateFile.h"

namespace {
std::vector<unsigned char> get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const historyEdit edits[] = {historyEdit::add(data[0] % 37), historyEdit::dropLast(), historyEdit::clear(),
                               {2, {data[0] % 37, 36}}};
  const historyEdit& edit = edits[data[0] / 37 % 4];
  const std::vector<unsigned char> theirs(data + 1, data + size);

  const std::string dir = scratchFolder(), file = dir + "/zuno.val";
  emptyScratchFolder();
  stateStore store({file, file});
  std::vector<int> rolls = {1, 2, 3};
  store.noticeChange();
  FUZZ_CHECK(store.write(rolls) == 0);

  // Replaced as a new file: a write in place of the same size within the
  // clock's tick is, by design, not seen.
  const std::string tmp = dir + "/other";
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0 && write(fd, theirs.data(), theirs.size()) == static_cast<ssize_t>(theirs.size()));
  FUZZ_CHECK(close(fd) == 0 && rename(tmp.c_str(), file.c_str()) == 0);

  std::vector<int> expected;
  const bool odd = decodeRolls(theirs, expected);
  applyEdit(expected, edit);
  applyEdit(rolls, edit);
  const std::vector<int> mine = rolls;
  const stateStore::outsideChange change = store.noticeChange(edit);
  FUZZ_CHECK(rolls == mine && change.reread);
  FUZZ_CHECK(change.rolls == expected);
  FUZZ_CHECK(store.keepOldFile().kind != setAsideResult::notKept);
  FUZZ_CHECK(store.write(change.rolls) == 0);
  FUZZ_CHECK(get(file) == encodeRolls(expected));
  FUZZ_CHECK(!store.unsaved());
  if (odd) FUZZ_CHECK(get(file + ".bad") == theirs);
  return 0;
}
