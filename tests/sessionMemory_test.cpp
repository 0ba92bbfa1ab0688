// The session when the memory runs out: each large allocation from a chosen
// one on fails (operator new is replaced in this test program alone), and a
// change is then taken whole or not at all.
#include "session/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "state/clearedFile.h"

namespace {
constexpr size_t kLarge = size_t{1} << 16; // the history's blocks, the file's bytes; not gtest's
std::atomic<long> failFrom{-1};            // the first large allocation that fails; -1: none does
std::atomic<long> largeSeen{0};
} // namespace

void* operator new(size_t n) {
  if (n >= kLarge && failFrom >= 0 && largeSeen++ >= failFrom) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Rolls = std::vector<int>;
using Bytes = std::vector<unsigned char>;

class stepClock : public msClock {
public:
  long long read(long long&) override { return now_ += 25; }

private:
  long long now_ = 0;
};

// Allocations of kLarge bytes or more fail from the `k`-th on while it lives.
struct failingFrom {
  explicit failingFrom(long k) {
    largeSeen = 0;
    failFrom = k;
  }
  ~failingFrom() { failFrom = -1; }
};

class SessionMemory : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zuno_memory_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    statePlace place{dir + "/zuno.val", dir + "/zuno.val", 0};
    s = std::make_unique<zunoSession>(place, clearedPathFor(place.saveTo));
    s->useClock(&clock);
    s->loadHistory();
    for (int i = 0; i < 30; ++i) s->enterRoll(i % 37);
    for (int i = 0; i < 100000; ++i) pasteText += std::to_string(i * 7 % 37) + "\n";
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

  Bytes file() const {
    std::ifstream in(dir + "/zuno.val", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  Bytes historyBytes() const { return Bytes(s->history().begin(), s->history().end()); }

  // What a step may not half change.
  struct snapshot {
    Rolls history;
    Bytes file;
    bool canUndo, canRedo;
    bool operator==(const snapshot& o) const {
      return history == o.history && file == o.file && canUndo == o.canUndo && canRedo == o.canRedo;
    }
  };
  friend void PrintTo(const snapshot& x, std::ostream* os) {
    *os << x.history.size() << " results, file of " << x.file.size() << (x.canUndo ? ", undo" : "")
        << (x.canRedo ? ", redo" : "");
  }
  snapshot now() const { return {s->history(), file(), s->canUndo(), s->canRedo()}; }

  // Runs `step` with the k-th and later large allocations failing, for k =
  // 0, 1, ... until it goes through. Each failure must leave everything as it
  // was and say so on `line`; the step that goes through must give `after`.
  // Returns the failures.
  template <class Step> int failUntilTaken(Step step, panelLine line, const snapshot& after) {
    int failures = 0;
    for (long k = 0;; ++k) {
      SCOPED_TRACE("large allocations failing from the " + std::to_string(k) + "th");
      const snapshot before = now();
      {
        failingFrom failing(k);
        step();
      }
      if (now() == before) {
        ++failures;
        EXPECT_NE(s->lineText(line), "") << "a step not taken says so";
        EXPECT_EQ(s->lineText(panelLine::acknowledged), "");
        continue;
      }
      EXPECT_EQ(now(), after) << "a step taken is taken whole";
      EXPECT_EQ(file(), historyBytes());
      return failures;
    }
  }

  std::string dir, pasteText;
  stepClock clock;
  std::unique_ptr<zunoSession> s;
};

TEST_F(SessionMemory, PasteUndoAndRedoAreTakenWholeOrNotAtAll) {
  const snapshot start = now();
  Rolls pasted = start.history;
  for (int i = 0; i < 100000; ++i) pasted.push_back(i * 7 % 37);
  const snapshot afterPaste{pasted, Bytes(pasted.begin(), pasted.end()), true, false};
  const snapshot afterUndo{start.history, start.file, true, true};

  EXPECT_GE(failUntilTaken([&] { s->paste(pasteText.data(), pasteText.size()); }, panelLine::notPasted, afterPaste), 3);
  EXPECT_EQ(s->lineText(panelLine::acknowledged), "Pasted: 100000 results");
  EXPECT_GE(failUntilTaken([&] { s->undo(); }, panelLine::stepFailed, afterUndo), 1);
  EXPECT_GE(failUntilTaken([&] { s->redo(); }, panelLine::stepFailed, afterPaste), 1);
  // Quitting asks nothing: everything is saved, whatever the memory.
  failingFrom failing(0);
  EXPECT_EQ(s->mayQuit(), "");
}

// After a step refused for want of memory, the next click is applied and saved.
TEST_F(SessionMemory, TheClickAfterARefusedStepIsSaved) {
  s->paste(pasteText.data(), pasteText.size());
  ASSERT_EQ(s->history().size(), 100030u);
  struct Case {
    const char* what;
    std::function<unsigned()> step;
  } cases[] = {
      {"undo", [&] { return s->undo(); }},
      {"paste", [&] { return s->paste(pasteText.data(), pasteText.size()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rolls before = s->history();
    {
      failingFrom failing(0);
      c.step();
    }
    ASSERT_EQ(s->history(), before);
    s->enterRoll(5);
    Rolls want = before;
    want.push_back(5);
    EXPECT_EQ(s->history(), want);
    EXPECT_EQ(file(), Bytes(want.begin(), want.end()));
    EXPECT_EQ(s->lineText(panelLine::stepFailed), "");
    EXPECT_EQ(s->lineText(panelLine::notPasted), "");
  }
}

memoryLimits roomy() { return {}; }

// Checked twice: before the text (and the files it names) is read, with the
// most its results could take, and before the results read are applied.
TEST_F(SessionMemory, APasteIsCheckedAgainstEveryLimitFirst) {
  constexpr uint64_t MB = 1000000, none = memoryLimits::kNone; // as the panel counts them
  struct Case {
    memoryLimits (*limits)();
    const char* said; // "" when the paste is taken
  } cases[] = {
      {[] { return memoryLimits{16 * MB, none, none, none}; },
       "Not pasted: reading 1 MB of text needs up to 35 MB of memory; the machine's memory has 16 MB"},
      {[] { return memoryLimits{none, 20 * MB, none, none}; },
       "Not pasted: reading 1 MB of text needs up to 35 MB of memory; the address-space limit (ulimit -v) leaves 20 MB"},
      {[] { return memoryLimits{none, none, 30 * MB, none}; },
       "Not pasted: reading 1 MB of text needs up to 35 MB of memory; the data limit (ulimit -d) leaves 30 MB"},
      {[] { return memoryLimits{none, 200 * MB, none, 10 * MB}; },
       "Not pasted: reading 1 MB of text needs up to 35 MB of memory; the memory limit of its control group leaves 10 MB"},
      // Room to read it, then (the second reading) no room to apply it.
      {[] {
         static int calls = 0;
         return memoryLimits{none, ++calls % 2 ? 200 * MB : 20 * MB, none, none};
       },
       "Not pasted: 100000 results need about 35 MB of memory; the address-space limit (ulimit -v) leaves 20 MB"},
      {[] { return memoryLimits{64 * MB, 64 * MB, 64 * MB, 64 * MB}; }, ""},
  };
  const snapshot start = now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    s->useLimits(c.limits);
    s->paste(pasteText.data(), pasteText.size());
    if (*c.said) {
      EXPECT_EQ(s->lineText(panelLine::notPasted), c.said);
      EXPECT_EQ(now(), start);
    } else {
      EXPECT_EQ(s->history().size(), start.history.size() + 100000);
      EXPECT_EQ(file(), historyBytes());
    }
  }
  s->useLimits(roomy);
}

// The files a drop names count before they are read.
TEST_F(SessionMemory, DroppedFilesAreCountedBeforeTheyAreRead) {
  const std::string big = dir + "/big.txt";
  ASSERT_EQ(truncate((std::ofstream(big), big.c_str()), 80000000), 0); // 80 MB, sparse
  const std::string list = "file://" + big + "\n";
  s->useLimits([] { return memoryLimits{memoryLimits::kNone, size_t{200000000}, memoryLimits::kNone, memoryLimits::kNone}; });
  const snapshot start = now();
  s->paste(list.data(), list.size());
  EXPECT_EQ(s->lineText(panelLine::notPasted),
            "Not pasted: reading 80 MB of text needs up to 274 MB of memory; the address-space limit (ulimit -v) leaves 200 MB");
  EXPECT_EQ(now(), start);
  s->useLimits(roomy);
}

} // namespace
