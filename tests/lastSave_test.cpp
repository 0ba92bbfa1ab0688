/*
 * Checks lastSave, which keeps a copy of the data in memory and can write it out later when an
 * ordinary save failed. The tests follow its order of calls: expect hands over the path, the bytes
 * and the identity of the file now there, saved tells whether the save reached the disk, and
 * writeNow then writes or says why it did not. The tests cover changes made by another program,
 * failing system calls swapped in through sysCalls, a call from a signal handler, and a copy
 * renewed on one thread while another writes it.
 */
#include "state/lastSave.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace {

// A scratch folder that lives as long as the object, so it is removed even when an ASSERT leaves
// the test early. path stays empty if the folder could not be made.
struct folder {
  std::string path;
  folder() {
    char tmpl[] = "/tmp/zuno_last_XXXXXX";
    if (mkdtemp(tmpl) != nullptr) path = tmpl;
  }
  ~folder() { std::system(("rm -rf " + path).c_str()); }
};

// The bytes of the regular file at `path`; "" for anything else.
std::string contents(const std::string& path) {
  struct stat st;
  // stat follows links, so for a link this yields the bytes of the file it leads to.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// An existing file is truncated and refilled, not replaced, so it keeps its inode; writeNow still
// has to notice such a rewrite.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::vector<unsigned char> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The names in `dir` holding ".tmp.": a save's temporaries.
std::vector<std::string> temporaries(const std::string& dir) {
  std::vector<std::string> found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).find(".tmp.") != std::string::npos) found.push_back(e->d_name);
    closedir(d);
  }
  return found;
}

unsigned modeOf(const std::string& path) {
  struct stat st;
  // The mask keeps the set-id and sticky bits along with the nine permission bits. 0 also stands
  // for a name that leads nowhere.
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
bool isLink(const std::string& path) {
  struct stat st;
  // lstat looks at the name itself; stat would follow the link and never report one.
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST(LastSave, WritesWhatASaveCouldNotOnlyOverTheFileItKnows) {
  struct Case {
    const char* name;
    // Makes the folder's state before the save; returns the name saved to.
    std::function<std::string(const std::string& dir)> before;
    bool savedOnDisk;
    std::function<void(const std::string& dir)> meanwhile; // another program, after the save
    lastSave::outcome outcome;
    std::string file;      // what the name leads to afterwards
    unsigned mode;         // its permission bits (0: not checked)
  } cases[] = {
      {"a failed save, the file unchanged since",
       [](const std::string& d) { put(d + "/zuno.val", "\x01\x02"); chmod((d + "/zuno.val").c_str(), 0640); return d + "/zuno.val"; },
       false, nullptr, lastSave::written, "\x01\x02\x03", 0640},
      {"no file there before, nor since",
       [](const std::string& d) { return d + "/zuno.val"; }, false, nullptr, lastSave::written, "\x01\x02\x03",
       newFileMode()},
      {"a link: it stays, its file is replaced",
       [](const std::string& d) {
         // The target sits in another folder than the link, so a temporary could be left in either
         // place; the checks below look in both.
         mkdir((d + "/data").c_str(), 0700);
         put(d + "/data/zuno.val", "\x01");
         symlink("data/zuno.val", (d + "/zuno.val").c_str());
         return d + "/zuno.val";
       },
       false, nullptr, lastSave::written, "\x01\x02\x03", 0},
      {"the save worked: nothing to do",
       [](const std::string& d) { put(d + "/zuno.val", "\x01\x02"); return d + "/zuno.val"; }, true, nullptr,
       lastSave::nothingToDo, "\x01\x02", 0},
      {"another program rewrote the file",
       [](const std::string& d) { put(d + "/zuno.val", "\x01\x02"); return d + "/zuno.val"; }, false,
       [](const std::string& d) { put(d + "/zuno.val", "\x07\x07\x07\x07"); }, lastSave::refused,
       "\x07\x07\x07\x07", 0},
      {"another program made one where none was",
       [](const std::string& d) { return d + "/zuno.val"; }, false,
       [](const std::string& d) { put(d + "/zuno.val", "\x08"); }, lastSave::refused, "\x08", 0},
      {"the link now leads to another file",
       [](const std::string& d) {
         put(d + "/a", "\x01");
         put(d + "/b", "\x09");
         // The identity is taken while the link leads to a. Once it leads to b, writing would
         // destroy a file the copy knows nothing about, so b must keep its 0x09.
         symlink("a", (d + "/zuno.val").c_str());
         return d + "/zuno.val";
       },
       false,
       [](const std::string& d) { unlink((d + "/zuno.val").c_str()); symlink("b", (d + "/zuno.val").c_str()); },
       lastSave::refused, "\x09", 0},
      {"a folder at the name", [](const std::string& d) { mkdir((d + "/zuno.val").c_str(), 0700); return d + "/zuno.val"; },
       false, nullptr, lastSave::nothingToDo, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = c.before(dir.path);
    const bool wasLink = isLink(path);
    lastSave copy;
    // The identity has to be taken here, after the starting state is made and before the other
    // program acts. Taken later, it would describe the changed file and writeNow could not tell
    // the difference.
    copy.expect(path, bytesOf("\x01\x02\x03"), identify(path));
    // With true the copy is already on disk and writeNow has nothing to do; false leaves the copy
    // waiting to be written.
    copy.saved(c.savedOnDisk);
    if (c.meanwhile) c.meanwhile(dir.path);
    EXPECT_EQ(copy.writeNow(), c.outcome);
    EXPECT_EQ(contents(path), c.file);
    if (c.mode) {
      EXPECT_EQ(modeOf(path), c.mode);
    }
    // Replacing the link itself with a plain file would pass the check on contents but fail here.
    EXPECT_EQ(isLink(path), wasLink);
    EXPECT_TRUE(temporaries(dir.path).empty());
    if (wasLink) {
      EXPECT_TRUE(temporaries(dir.path + "/data").empty());
    }
  }
}

TEST(LastSave, AFailingStepLeavesTheOldFileWholeAndNoTemporary) {
  struct Case {
    const char* name;
    // A plain function pointer, which works because none of the lambdas captures anything.
    void (*inject)();
  } cases[] = {
      {"open", [] { sysCalls.open = [](const char*, int, mode_t) { errno = EACCES; return -1; }; }},
      {"write", [] { sysCalls.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; }; }},
      {"a short write, then none", [] {
         // Static because the inner lambda must stay free of captures to fit into sysCalls; it is
         // reset on each injection so that the count starts anew.
         static int calls;
         calls = 0;
         sysCalls.write = [](int fd, const void* p, size_t) -> ssize_t {
           // The first call really writes one of the three bytes and the next one fails, which
           // leaves a partly filled temporary to clean up.
           if (calls++ == 0) return realSystemCalls.write(fd, p, 1);
           errno = EIO;
           return -1;
         };
       }},
      {"fsync", [] { sysCalls.fsync = [](int) { errno = EIO; return -1; }; }},
      {"rename", [] { sysCalls.rename = [](const char*, const char*) { errno = EXDEV; return -1; }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder dir;
    const std::string path = dir.path + "/zuno.val";
    put(path, "\x01\x02");
    lastSave copy;
    copy.expect(path, bytesOf("\x01\x02\x03"), identify(path));
    copy.saved(false);
    // Injected after the copy is set up, so the fault can strike only inside writeNow.
    c.inject();
    const lastSave::outcome got = copy.writeNow();
    // sysCalls is shared by the whole process. It is restored before the checks because the second
    // writeNow, and the cases that follow, need the real calls.
    sysCalls = realSystemCalls;
    EXPECT_EQ(got, lastSave::failed);
    EXPECT_EQ(contents(path), "\x01\x02");
    EXPECT_TRUE(temporaries(dir.path).empty());
    // Nothing stays in its way: once the fault is gone, the next try writes.
    EXPECT_EQ(copy.writeNow(), lastSave::written);
    EXPECT_EQ(contents(path), "\x01\x02\x03");
  }
}

namespace {
// A signal handler receives only the signal's number, so the object reaches it through this
// pointer, which must be set before the signal is raised.
lastSave* inHandler = nullptr;
// volatile sig_atomic_t is the type the language guarantees for a value passed out of a handler.
volatile sig_atomic_t handlerOutcome = -1;
void saveFromHandler(int) { handlerOutcome = inHandler->writeNow(); }
} // namespace

TEST(LastSave, WorksFromASignalHandler) {
  folder dir;
  const std::string path = dir.path + "/zuno.val";
  put(path, "\x05");
  lastSave copy;
  copy.expect(path, bytesOf("\x05\x06"), identify(path));
  copy.saved(false);
  inHandler = &copy;
  struct sigaction action = {}, before = {};
  action.sa_handler = saveFromHandler;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  // raise returns only after the handler has finished, so the outcome can be read without waiting.
  raise(SIGUSR1);
  // The handler would otherwise stay installed with a pointer to a copy that dies with this test.
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(handlerOutcome, lastSave::written);
  EXPECT_EQ(contents(path), "\x05\x06");
}

// The copy renewed on one thread while another writes it: every file written
// is one whole copy (n bytes of the value n), never a mixture.
TEST(LastSave, NeverWritesACopyBeingRenewed) {
  folder dir;
  const std::string path = dir.path + "/zuno.val";
  lastSave copy;
  copy.expect(path, std::vector<unsigned char>(97, 1), fileId{});
  std::atomic<bool> done{false};
  std::thread renewer([&] {
    // n runs from 1 to 250 and starts again at 1, since 250 % 250 + 1 = 1. It is never 0 and
    // always fits in a byte.
    for (unsigned n = 1; !done; n = n % 250 + 1) {
      // Length and content both depend on n: for n = 3 the copy is 291 bytes of value 3. A mixture
      // of two copies therefore shows in the size or in the bytes.
      copy.expect(path, std::vector<unsigned char>(n * 97, static_cast<unsigned char>(n)), identify(path));
      copy.saved(false);
    }
  });
  // Tries until some copies were written: on a slow machine (an emulated
  // one) most tries find the copy being renewed, or the file renamed since
  // the copy was made.
  int written = 0, busy = 0;
  bool whole = true;
  // Ends after 30 written files, at the first damaged one, or after 100000 tries, so the test
  // cannot run forever.
  for (int i = 0; i < 100000 && whole && written < 30; ++i) {
    const lastSave::outcome got = copy.writeNow();
    if (got == lastSave::busy) ++busy;
    if (got != lastSave::written) {
      std::this_thread::yield();
      continue;
    }
    ++written;
    // Only this thread calls writeNow, so the file does not change while it is read.
    const std::string file = contents(path);
    // The cast keeps values above 127 positive where char is signed. An empty file gives 0, which
    // the next line counts as damaged.
    const unsigned char n = file.empty() ? 0 : static_cast<unsigned char>(file[0]);
    whole = n != 0 && file == std::string(n * 97u, static_cast<char>(n));
  }
  // Must come before join, because the renewer loops until it sees the flag. Nothing between the
  // thread's start and join may leave the test early: destroying a thread that was not joined ends
  // the process.
  done = true;
  renewer.join();
  EXPECT_TRUE(whole) << "a file written was not one whole copy";
  // Without this, a run in which every try was turned away would pass without having checked a
  // single file.
  EXPECT_GT(written, 0) << busy << " tries found the copy being renewed";
}
