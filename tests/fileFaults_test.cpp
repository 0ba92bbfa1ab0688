// Every system call the state layer makes fails in turn, the k-th call of each
// kind with each errno, over one session that starts (the lock, the load), saves,
// clears, meets a file another program replaced, and quits: no result is ever
// lost, and wherever the disk does not hold the history the panel says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <type_traits>

#include "session/sentences.h"
#include "session/session.h"
#include "state/clearedFile.h"
#include "state/filesystem.h"
#include "state/instanceLock.h"

using Rolls = std::vector<int>;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr int kKinds = 26; // the entries of systemCalls
constexpr int kFsync = 4, kClose = 5, kClosedir = 23; // places among them

// Which call fails, and how often each kind was called since the run began.
struct faultPlan {
  int kind = -1, k = 0, err = 0;
  bool fired = false;
  bool quiet = false, firedQuietly = false; // in a step whose failures are only hints (the lock's note)
  bool folderUnsynced = false;              // the failed call was a folder's sync
  std::array<int, kKinds> calls{};
};
faultPlan plan;

template <class R> R failure() {
  if constexpr (std::is_pointer_v<R>) return nullptr;
  else return R(-1);
}

// Entry I of the table, counting its calls and failing the planned one. An
// fsync only pretends: the disk is not what is tested, and the loop stays fast.
template <int I, auto M> struct faulty;
template <int I, class R, class... A, R (*systemCalls::*M)(A...)> struct faulty<I, M> {
  static R call(A... a) {
    if (++plan.calls[I] == plan.k && I == plan.kind) {
      plan.fired = true;
      plan.firedQuietly = plan.quiet;
      if constexpr (I == kFsync) plan.folderUnsynced = isFolder(a...);
      // A close that fails has still let go of what it closed.
      if constexpr (I == kClose || I == kClosedir) (realSystemCalls.*M)(a...);
      errno = plan.err;
      return failure<R>();
    }
    if constexpr (I == kFsync) {
      // The folder synced after all: what its failed sync left undone is done.
      if (plan.folderUnsynced && isFolder(a...)) {
        plan.folderUnsynced = false;
        plan.firedQuietly = true;
      }
      return 0;
    } else {
      return (realSystemCalls.*M)(a...);
    }
  }
  static bool isFolder(int fd) {
    struct stat st;
    return realSystemCalls.fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  }
};

struct callKind {
  const char* name;
  void (*install)();
};
#define ZUNO_KIND(i, member) \
  callKind { #member, [] { sysCalls.member = &faulty<i, &systemCalls::member>::call; } }
const callKind kinds[kKinds] = {
    ZUNO_KIND(0, open),      ZUNO_KIND(1, read),     ZUNO_KIND(2, write),     ZUNO_KIND(3, pwrite),
    ZUNO_KIND(4, fsync),     ZUNO_KIND(5, close),    ZUNO_KIND(6, fchmod),    ZUNO_KIND(7, ftruncate),
    ZUNO_KIND(8, fstat),     ZUNO_KIND(9, stat),     ZUNO_KIND(10, lstat),    ZUNO_KIND(11, access),
    ZUNO_KIND(12, realpath), ZUNO_KIND(13, readlink), ZUNO_KIND(14, rename),  ZUNO_KIND(15, renameNoReplace),
    ZUNO_KIND(16, link),     ZUNO_KIND(17, unlink),  ZUNO_KIND(18, mkdir),    ZUNO_KIND(19, chdir),
    ZUNO_KIND(20, flock),    ZUNO_KIND(21, opendir), ZUNO_KIND(22, readdir),  ZUNO_KIND(23, closedir),
    ZUNO_KIND(24, kill),     ZUNO_KIND(25, rmdir),
};
#undef ZUNO_KIND

// Each reading 25 ms after the one before: no search runs long.
class stepClock : public msClock {
public:
  long long read(long long&) override { return now_ += 25; }

private:
  long long now_ = 0;
};

// What one run showed after each step, to compare a run with the fault-free one.
struct trace {
  std::vector<std::string> steps;
  std::string firstViolation;
};

class FileFaults : public ::testing::TestWithParam<bool> { // true: zuno.val is a link to its file
protected:
  void SetUp() override {
    for (const callKind& k : kinds) k.install();
  }
  void TearDown() override { sysCalls = realSystemCalls; }

  std::string at(const std::string& name) const { return dir + "/" + name; }
  Bytes get(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& path, const Bytes& b) const {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  static Bytes bytes(const Rolls& r) { return Bytes(r.begin(), r.end()); }
  // The file the results are in (the link's, when zuno.val is one).
  std::string file() const { return GetParam() ? at("real/zuno.val") : at("zuno.val"); }

  // One session from start to quit, with the fault planned (none: kind -1).
  trace run() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    char tmpl[] = "/tmp/zuno_faults_XXXXXX";
    if (!mkdtemp(tmpl)) return {{}, "no folder"};
    dir = tmpl;
    if (GetParam()) {
      mkdir(at("real").c_str(), 0755);
      symlink("real/zuno.val", at("zuno.val").c_str());
    }
    put(file(), {1, 2, 3});
    put(at("zuno.val.cleared"), {20, 21}); // an earlier clear, offered as the oldest undo step
    plan.calls = {};
    plan.fired = plan.firedQuietly = plan.folderUnsynced = false;

    trace out;
    const std::string words = failureText(plan.err);
    auto violation = [&](const std::string& what) {
      if (out.firstViolation.empty()) out.firstViolation = what + " (step " + std::to_string(out.steps.size()) + ")";
    };
    auto says = [&](const std::string& line) { return plan.fired && line.find(words) != std::string::npos; };

    const statePlace place{at("zuno.val"), at("zuno.val"), 0};
    const instanceLock lock = lockInstance(lockPathFor(place));
    plan.quiet = true;
    if (lock.state == instanceLock::held) writeLockNote(lock, "4242");
    readLockNote(lockPathFor(place));
    removeOwnTemporaries(place.saveTo);
    plan.quiet = false;
    zunoSession z(place, clearedPathFor(place.saveTo));
    stepClock clock;
    z.useClock(&clock);
    if (lock.state != instanceLock::held) {
      if (lock.state == instanceLock::none && lock.error) z.notLockedBecause(lock.error);
      if (!says(z.lineText(panelLine::notLocked))) violation("no lock, and the panel does not say why");
    }

    Rolls expected;
    historyEdit pending; // the edits since the file last held the history
    // After every step: the history is the one expected, and the file holds
    // it unless the panel says why not.
    auto check = [&](const char* step, const historyEdit& edit = {}) {
      plan.folderUnsynced = false; // only a sync within the same step makes up for one that failed
      pending = composeEdits(pending, edit);
      std::ostringstream seen;
      seen << step << ":";
      for (int r : z.history()) seen << ' ' << r;
      for (size_t l = 0; l < static_cast<size_t>(panelLine::count); ++l)
        seen << " | " << z.lineText(static_cast<panelLine>(l));
      out.steps.push_back(seen.str());
      if (z.history() != expected) violation(std::string("history lost at ") + step);
      if (get(file()) == bytes(expected)) pending = {};
      else if (!says(z.lineText(panelLine::notSaved)))
        violation(std::string("not saved at ") + step + ", and the panel does not say why");
    };

    z.loadHistory();
    expected = {1, 2, 3};
    const std::string& aside = z.lineText(panelLine::setAside);
    if (!aside.empty()) {
      // A file that could not be read is kept whole under another name; what
      // was read of it before the failure stays.
      if (!says(aside)) violation("set aside at start, and the panel does not say why");
      if (get(file() + ".unreadable") != Bytes{1, 2, 3}) violation("the unreadable file is not kept whole");
      const Rolls& read = z.history();
      expected.assign(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(read.size(), 3)));
    }
    check("start");
    // An earlier clear not offered is still kept, whole, for a later start.
    if (!z.canUndo() && get(at("zuno.val.cleared")) != Bytes{20, 21} &&
        get(at("zuno.val.cleared.unreadable")) != Bytes{20, 21})
      violation("the results of the earlier clear are lost");
    for (int r : {4, 5}) {
      z.enterRoll(r);
      expected.push_back(r);
      check("a result", historyEdit::add(r));
    }
    z.delLast();
    expected.pop_back();
    check("del.", historyEdit::dropLast());
    const Rolls beforeClear = expected;
    z.clearAll();
    historyEdit cleared;
    if (z.lineText(panelLine::notCleared).empty()) {
      if (!beforeClear.empty() && get(at("zuno.val.cleared")) != bytes(beforeClear))
        violation("cleared, but what was cleared is not kept");
      expected = {};
      cleared = historyEdit::clear();
    } else if (!says(z.lineText(panelLine::notCleared))) {
      violation("not cleared, and the panel does not say why");
    }
    check("clear", cleared);
    z.enterRoll(6);
    expected.push_back(6);
    check("a result after the clear", historyEdit::add(6));

    // Another program puts back a file holding a byte that is not a result.
    const Bytes theirs = {7, 0xFF, 8};
    put(at("theirs"), theirs);
    std::rename(at("theirs").c_str(), file().c_str());
    Rolls shownBefore = expected; // what the reload replaces, the new result on top
    shownBefore.push_back(9);
    z.enterRoll(9);
    // A reload that removes results keeps them, and undo brings them back.
    const bool keeps = z.lineText(panelLine::reloaded).find("Ctrl+Z brings them back") != std::string::npos;
    if (!z.lineText(panelLine::reloaded).empty()) {
      // Every edit not saved yet goes on top of their history.
      expected = {7, 8};
      applyEdit(expected, composeEdits(pending, historyEdit::add(9)));
      pending = {};
      if (get(file() + ".bad") != theirs && !says(z.lineText(panelLine::notSaved)))
        violation("reloaded, but the odd bytes are not kept, and the panel does not say why");
    } else if (z.lineText(panelLine::setAside).rfind("Not reloaded: ", 0) == 0) {
      if (!says(z.lineText(panelLine::setAside))) violation("not reloaded, and the panel does not say why");
      if (get(file() + ".unreadable") != theirs && get(file() + ".unreadable.1") != theirs)
        violation("the changed file is not kept whole");
      expected.push_back(9);
    } else {
      violation("the other program's change went unnoticed");
      expected.push_back(9);
    }
    check("a result after another program's change", historyEdit::add(9));
    if (keeps && !z.canUndo()) violation("reloaded, kept what it replaced, and undo cannot bring it back");
    if (z.canUndo()) {
      z.undo();
      if (keeps) {
        expected = shownBefore;
        check("undo of the reload", {historyEdit::kAll, shownBefore});
      } else {
        expected.pop_back();
        check("undo", historyEdit::dropLast());
      }
    }
    const std::string question = z.mayQuit();
    out.steps.push_back("quit: " + question);
    if (!question.empty() && !says(question)) violation("quitting asks, and does not say why");
    if (question.empty() && get(file()) != bytes(expected)) violation("quitting would lose results unasked");

    // The fault gone, the next change saves everything.
    faultable = plan.calls;
    plan.kind = -1;
    z.enterRoll(10);
    expected.push_back(10);
    check("a result once the fault is gone", historyEdit::add(10));
    if (!z.lineText(panelLine::notSaved).empty()) violation("still not saved once the fault is gone");
    if (!z.mayQuit().empty()) violation("quitting still asks once the fault is gone");
    if (lock.lockFd >= 0) close(lock.lockFd);
    return out;
  }

  std::string dir;
  std::array<int, kKinds> faultable{}; // the calls made before the fault is taken away
};

TEST_P(FileFaults, NothingIsLostAndThePanelSaysWhy) {
  plan = {};
  const trace clean = run();
  ASSERT_EQ(clean.firstViolation, "");
  const std::array<int, kKinds> calls = faultable;
  int violations = 0, runs = 0;
  for (int kind = 0; kind < kKinds; ++kind) {
    for (int k = 1; k <= calls[kind]; ++k) {
      for (int err : {EIO, ENOSPC, EINTR, EACCES, ENAMETOOLONG}) {
        SCOPED_TRACE(::testing::Message() << "call " << k << " of " << kinds[kind].name << " fails with "
                                          << failureText(err));
        plan.kind = kind;
        plan.k = k;
        plan.err = err;
        const trace faulty = run();
        ++runs;
        EXPECT_TRUE(plan.fired) << "the call planned to fail was never made";
        // What makes the results durable, when it fails, is always said
        // (also a folder's sync after a rename), even where the file now reads right.
        const std::string name = kinds[kind].name;
        const bool durability = name == "write" || name == "fsync" || name == "fchmod" || name == "rename";
        if (durability && err != EINTR && plan.fired && !plan.firedQuietly) {
          bool said = false;
          for (const std::string& step : faulty.steps) said |= step.find(failureText(err)) != std::string::npos;
          EXPECT_TRUE(said) << "a failed " << name << " went unsaid";
          violations += !said;
        }
        EXPECT_EQ(faulty.firstViolation, "") << ::testing::PrintToString(faulty.steps);
        // A call a signal cut short is made again: the player sees nothing of it.
        if (err == EINTR) {
          EXPECT_EQ(faulty.steps, clean.steps);
        }
        violations += !faulty.firstViolation.empty() || (err == EINTR && faulty.steps != clean.steps);
        if (violations > 10) FAIL() << "more than 10 runs went wrong";
      }
    }
  }
  EXPECT_GT(runs, 100) << "the session made fewer calls than expected";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

INSTANTIATE_TEST_SUITE_P(File, FileFaults, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "link" : "file"; });

} // namespace

namespace {

// A folder whose sync fails: the new file is in place but may not outlive a
// crash, so the results count as not saved, and quitting asks, until a sync works.
TEST(FolderSync, AFailedSyncAfterTheRenameIsReportedLikeAFailedWrite) {
  char tmpl[] = "/tmp/zuno_faults_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  static bool failFolders = false;
  sysCalls.fsync = [](int fd) {
    struct stat st;
    if (failFolders && realSystemCalls.fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      errno = EIO;
      return -1;
    }
    return realSystemCalls.fsync(fd);
  };
  {
    const statePlace place{dir + "/zuno.val", dir + "/zuno.val", 0};
    zunoSession z(place, clearedPathFor(place.saveTo));
    z.loadHistory();
    failFolders = true;
    z.enterRoll(7);
    z.enterRoll(8);
    EXPECT_EQ(z.lineText(panelLine::notSaved), "Not saved: disk error");
    EXPECT_EQ(z.mayQuit(), "2 results are not saved: disk error. They are lost if you quit now.");
    EXPECT_EQ(z.history(), (Rolls{7, 8})) << "the file read back as ours, never applied twice";
    failFolders = false;
    EXPECT_EQ(z.mayQuit(), "");
    EXPECT_EQ(z.lineText(panelLine::notSaved), "");
    std::ifstream in(place.saveTo, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), (Bytes{7, 8}));
  }
  sysCalls = realSystemCalls;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

} // namespace
