// The loader: any bytes in the results file give exactly its wheel numbers, in
// order, and ask for a rewrite only when other bytes were there; as a cleared
// file the same bytes are offered only when all of them are results.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "check.h"
#include "state/clearedFile.h"
#include "state/stateFile.h"

namespace {
void put(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0 && write(fd, data, size) == static_cast<ssize_t>(size) && close(fd) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int> expected;
  bool odd = false;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] <= 36) expected.push_back(data[i]);
    else odd = true;
  }
  std::vector<int> decoded = {7}; // appended to, never replaced
  FUZZ_CHECK(decodeRolls(std::vector<unsigned char>(data, data + size), decoded) == odd);
  decoded.erase(decoded.begin());
  FUZZ_CHECK(decoded == expected);

  const std::string file = scratchFolder() + "/zuno.val";
  put(file, data, size);
  stateStore store({file, file});
  std::vector<int> rolls;
  FUZZ_CHECK(store.load(rolls) == odd);
  FUZZ_CHECK(rolls == expected);

  const std::string cleared = clearedPathFor(file);
  put(cleared, data, size);
  std::vector<int> offered;
  FUZZ_CHECK(readCleared(cleared, offered) == !odd);
  if (!odd) FUZZ_CHECK(offered == expected);
  emptyScratchFolder();
  return 0;
}
