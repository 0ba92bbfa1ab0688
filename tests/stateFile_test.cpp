#include "state/stateFile.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "state/clearedFile.h"
#include "state/filesystem.h"
#include "state/instanceLock.h"
#include "tests/otherUser.h"

using Bytes = std::vector<unsigned char>;

namespace {

// A fresh folder per test, removed afterwards. Permission cases run in a child
// process as an ordinary user, since root passes every permission check.
class StateDir : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zuno_state_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::system(("chmod -R u+rwx " + dir + " 2>/dev/null; rm -rf " + dir).c_str());
  }

  std::string at(const std::string& name) const { return dir + "/" + name; }
  void put(const std::string& name, const Bytes& b) const {
    std::ofstream(at(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  Bytes get(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Empties the folder; runs `shell` in it (its exit status).
  void emptyFolder() const { std::system(("rm -rf " + dir + "/*").c_str()); }
  int inFolder(const std::string& shell) const { return std::system(("cd " + dir + " && " + shell).c_str()); }
  std::vector<std::string> namesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(at(folder))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  unsigned modeOf(const std::string& name) const {
    struct stat st;
    return lstat(at(name).c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
  }

  // Runs `body` as user nobody when this test runs as root (the folder is
  // handed over first); the child's gtest failures end it with status 1. Where
  // root cannot become nobody the test is skipped, saying why (a caller with
  // more to do afterwards checks IsSkipped()).
  template <class F> void asOrdinaryUser(F body) {
    if (geteuid() != 0) {
      body();
      return;
    }
    if (const std::string why = whyNotAs(65534); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (becomeUser(65534) != 0) _exit(2);
      body();
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the part run as an ordinary user failed";
  }

  std::string dir;
};

// A save in its three steps, as the session makes it: a reload taken into
// `rolls`, the old file kept aside, the file written.
struct saveOutcome {
  bool reloaded = false;
  setAsideResult aside;
  int error = 0; // of the set-aside while it failed, else of the write
  bool ok() const { return aside.kind != setAsideResult::notKept && error == 0; }
};
saveOutcome save(stateStore& store, std::vector<int>& rolls, const historyEdit& edit = {}) {
  saveOutcome out;
  stateStore::outsideChange change = store.noticeChange(edit);
  out.reloaded = change.reread && change.rolls != rolls;
  if (change.reread) rolls = std::move(change.rolls);
  out.aside = store.keepOldFile();
  out.error = out.aside.kind == setAsideResult::notKept ? out.aside.error : store.write(rolls);
  return out;
}
saveOutcome saveCopy(stateStore& store, std::vector<int> rolls) { return save(store, rolls); }

std::vector<int> someRolls(int n) {
  std::vector<int> rolls;
  for (int i = 0; i < n; ++i) rolls.push_back((i * 17 + 5) % 37);
  return rolls;
}

} // namespace

TEST(StateFileCodec, RollsThatLookLikeControlBytesRoundTrip) {
  const std::vector<int> rolls = {0, 10, 13, 26, 36};
  const Bytes bytes = encodeRolls(rolls);
  EXPECT_EQ(bytes, (Bytes{0x00, 0x0A, 0x0D, 0x1A, 0x24}));
  std::vector<int> back;
  EXPECT_FALSE(decodeRolls(bytes, back));
  EXPECT_EQ(back, rolls);
}

TEST(StateFileCodec, BytesThatAreNotRollsAreSkipped) {
  struct Case {
    Bytes in;
    std::vector<int> rolls;
    bool invalid;
  } cases[] = {
      {{}, {}, false},
      {{0x25}, {}, true},                                  // 37
      {{0x05, 0x80, 0x11, 0xFF, 0x24}, {5, 17, 36}, true}, // -128, -1
      {{0x7F, 0x00}, {0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    std::vector<int> rolls;
    EXPECT_EQ(decodeRolls(c.in, rolls), c.invalid);
    EXPECT_EQ(rolls, c.rolls);
  }
}

TEST_F(StateDir, SaveThenLoadGivesTheSameRolls) {
  stateStore store({at("zuno.val"), at("zuno.val")});
  std::vector<int> none;
  EXPECT_TRUE(store.load(none)) << "a missing file is to be made";
  ASSERT_TRUE(saveCopy(store, someRolls(30)).ok());
  EXPECT_EQ(get("zuno.val").size(), 30u);
  EXPECT_EQ(modeOf("zuno.val"), 0666u & ~[] { mode_t m = umask(0); umask(m); return unsigned(m); }());

  std::vector<int> loaded;
  EXPECT_FALSE(stateStore({at("zuno.val"), at("zuno.val")}).load(loaded))
      << "a file that holds exactly the rolls needs no rewrite";
  EXPECT_EQ(loaded, someRolls(30));
}

// Whatever lies at the temporary names an earlier version or a crash could
// leave, a save never opens it, never touches what it leads to, and returns.
TEST_F(StateDir, SaveNeverGoesThroughNamesAtTheTemporary) {
  put("victim", {0x07});
  put("zuno.val", {0x01});
  const std::string pid = std::to_string(getpid());
  ASSERT_EQ(symlink(at("victim").c_str(), at("zuno.val.tmp").c_str()), 0);
  ASSERT_EQ(symlink(at("victim").c_str(), at("zuno.val.tmp." + pid).c_str()), 0);
  ASSERT_EQ(mkfifo(at("zuno.val.tmp." + pid + ".1").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(at("zuno.val.tmp." + pid + ".2").c_str(), 0755), 0);

  EXPECT_EQ(writeFileAtomically(at("zuno.val"), {0x02, 0x03}), 0);
  EXPECT_EQ(get("zuno.val"), (Bytes{0x02, 0x03}));
  EXPECT_EQ(get("victim"), Bytes{0x07});
}

// What a killed save leaves is removed at the next start; a file that only
// looks like it, or belongs to a program still running, is kept.
TEST_F(StateDir, RemovesOnlyTemporariesOfProgramsThatAreGone) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child), alive = std::to_string(getppid());
  put("victim", {0x07});
  struct Case {
    std::string name;
    bool link; // a link to victim instead of a file
    bool kept;
  } cases[] = {
      {"zuno.val.tmp." + dead, false, false},
      {"zuno.val.tmp." + dead + ".3", false, false},
      {"zuno.val.tmp." + alive, false, true},
      {"zuno.val.tmp." + std::to_string(getpid()), false, true},
      {"zuno.val.tmp", false, true},
      {"zuno.val.tmp.backup-2024", false, true},
      {"zuno.val.tmp." + dead + ".old", false, true},
      {"zuno.val.tmp." + dead + ".4", true, true},
  };
  for (const Case& c : cases) {
    if (c.link)
      ASSERT_EQ(symlink(at("victim").c_str(), at(c.name).c_str()), 0);
    else
      put(c.name, {0x09});
  }
  removeOwnTemporaries(at("zuno.val"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileExits(at(c.name)), c.kept);
  }
  EXPECT_EQ(get("victim"), Bytes{0x07});
}

TEST_F(StateDir, SymlinkedStateFileKeepsItsLinkAndMode) {
  ASSERT_EQ(mkdir(at("elsewhere").c_str(), 0755), 0);
  put("elsewhere/real.val", {0x01});
  ASSERT_EQ(chmod(at("elsewhere/real.val").c_str(), 0600), 0);
  ASSERT_EQ(symlink(at("elsewhere/real.val").c_str(), at("zuno.val").c_str()), 0);

  stateStore store(chooseStatePlace(dir, at("user"), runFrom::ownFolder));
  std::vector<int> rolls;
  EXPECT_FALSE(store.load(rolls));
  EXPECT_EQ(rolls, std::vector<int>{1});
  rolls.push_back(2);
  ASSERT_TRUE(save(store, rolls, historyEdit::add(2)).ok());

  struct stat st;
  ASSERT_EQ(lstat(at("zuno.val").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  EXPECT_EQ(get("elsewhere/real.val"), (Bytes{0x01, 0x02}));
  EXPECT_EQ(modeOf("elsewhere/real.val"), 0600u);
  EXPECT_FALSE(fileExits(at("user")));
}

// Something that is not a file at the state file's name is never opened or
// replaced: start-up moves on to the user's own folder at once.
TEST_F(StateDir, NonFilesAtTheStateNameAreLeftAlone) {
  struct Case {
    const char* what;
    int (*make)(const char*);
  } cases[] = {
      {"fifo", [](const char* p) { return mkfifo(p, 0644); }},
      {"folder", [](const char* p) { return mkdir(p, 0755); }},
      {"dangling link", [](const char* p) { return symlink("/nowhere/at/all", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("rm -rf " + at("zuno.val") + " " + at("user")).c_str());
    ASSERT_EQ(c.make(at("zuno.val").c_str()), 0);
    const statePlace place = chooseStatePlace(dir, at("user"), runFrom::ownFolder);
    EXPECT_EQ(place.saveTo, at("user/zuno.val"));
    EXPECT_EQ(place.loadFrom, at("user/zuno.val"));
    EXPECT_EQ(modeOf("user"), 0700u);

    // Even handed the name directly, the loader returns at once and saving fails.
    const auto start = std::chrono::steady_clock::now();
    stateStore direct({at("zuno.val"), at("zuno.val")});
    std::vector<int> rolls;
    direct.load(rolls);
    EXPECT_TRUE(rolls.empty());
    const saveOutcome saved = saveCopy(direct, {1});
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.error, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "blocked";
    struct stat st;
    ASSERT_EQ(lstat(at("zuno.val").c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
  }
}

TEST_F(StateDir, OddBytesAreKeptBeforeTheFileIsReplaced) {
  const Bytes original = {0x03, 0x30, 0x07, 0xF0};
  put("zuno.val", original);
  put("zuno.val.bad", {0x01}); // an earlier one is not overwritten

  stateStore store({at("zuno.val"), at("zuno.val")});
  std::vector<int> rolls;
  EXPECT_TRUE(store.load(rolls));
  EXPECT_EQ(rolls, (std::vector<int>{3, 7}));
  EXPECT_EQ(get("zuno.val"), original) << "loading alone never writes the file";
  ASSERT_TRUE(save(store, rolls).ok());
  EXPECT_EQ(get("zuno.val"), (Bytes{0x03, 0x07}));
  EXPECT_EQ(get("zuno.val.bad"), Bytes{0x01});
  EXPECT_EQ(get("zuno.val.bad.1"), original);
}

// Where a second link is refused (another user's file under the kernel's
// protected_hardlinks), the odd bytes are kept as a copy instead.
TEST_F(StateDir, OddBytesAreCopiedWhereLinksAreRefused) {
  std::ifstream guard("/proc/sys/fs/protected_hardlinks");
  int protectedLinks = 0;
  guard >> protectedLinks;
  if (const std::string why = whyNotAs(65534); !why.empty()) GTEST_SKIP() << why;
  if (protectedLinks != 1) GTEST_SKIP() << "needs the kernel's protected hard links";
  const Bytes original = {0x03, 0x30, 0x07};
  put("zuno.val", original); // root's, readable by all
  asOrdinaryUser([&] {
    stateStore store({at("zuno.val"), at("zuno.val")});
    std::vector<int> rolls;
    store.load(rolls);
    const saveOutcome saved = save(store, rolls);
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(get("zuno.val.bad"), original);
    EXPECT_EQ(get("zuno.val"), (Bytes{0x03, 0x07}));
  });
  struct stat st;
  ASSERT_EQ(stat(at("zuno.val.bad").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u) << "a copy made by the user, not a link to root's file";
}

// While the odd bytes cannot be kept, nothing is written; once they can, the
// next save keeps them first.
TEST_F(StateDir, OddBytesThatCannotBeKeptBlockEverySave) {
  asOrdinaryUser([&] {
    ASSERT_EQ(mkdir(at("app").c_str(), 0755), 0);
    put("app/zuno.val", {0x03, 0x30});
    stateStore store({at("app/zuno.val"), at("app/zuno.val")});
    std::vector<int> rolls;
    store.load(rolls);
    ASSERT_EQ(chmod(at("app").c_str(), 0555), 0); // no room for a copy
    const saveOutcome refused = saveCopy(store, {3, 9});
    EXPECT_EQ(refused.aside.kind, setAsideResult::notKept);
    EXPECT_FALSE(refused.aside.unreadable);
    EXPECT_EQ(refused.error, EACCES);
    EXPECT_EQ(get("app/zuno.val"), (Bytes{0x03, 0x30}));

    ASSERT_EQ(chmod(at("app").c_str(), 0755), 0);
    const saveOutcome saved = saveCopy(store, {3, 9});
    EXPECT_TRUE(saved.ok());
    EXPECT_EQ(saved.aside.kind, setAsideResult::kept);
    EXPECT_EQ(get("app/zuno.val.bad"), (Bytes{0x03, 0x30}));
    EXPECT_EQ(get("app/zuno.val"), (Bytes{0x03, 0x09}));
  });
}

// A file that cannot be read at start, for want of permission or being far
// too large to be results, is set aside whole (a sparse terabyte is renamed,
// never read) before the first save, and the panel is told.
TEST_F(StateDir, UnreadableFileIsSetAsideWhole) {
  struct Case {
    const char* what;
    const char* make; // shell in the folder, as the ordinary user
    int readError;
  } cases[] = {
      {"no permission", "printf '\\001\\002\\003' >zuno.val; chmod 0 zuno.val", EACCES},
      {"a sparse terabyte", "truncate -s 1T zuno.val", EFBIG},
  };
  asOrdinaryUser([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      emptyFolder();
      put("zuno.val.unreadable", {0x09});
      ASSERT_EQ(inFolder(c.make), 0);
      const fileId before = identify(at("zuno.val"));
      stateStore store(chooseStatePlace(dir, at("user"), runFrom::ownFolder));
      std::vector<int> rolls;
      EXPECT_TRUE(store.load(rolls));
      EXPECT_TRUE(rolls.empty());
      const saveOutcome saved = saveCopy(store, {5});
      ASSERT_TRUE(saved.ok()) << saved.error;
      EXPECT_EQ(saved.aside.kind, setAsideResult::kept);
      EXPECT_TRUE(saved.aside.unreadable);
      EXPECT_FALSE(saved.aside.changed);
      EXPECT_EQ(saved.aside.readError, c.readError);
      EXPECT_EQ(saved.aside.keptAs, "zuno.val.unreadable.1");
      fileId aside = identify(at("zuno.val.unreadable.1"));
      aside.mtimeNs = before.mtimeNs; // a rename may touch nothing but the name
      EXPECT_EQ(aside, before) << "the very file, whole";
      EXPECT_EQ(get("zuno.val.unreadable"), Bytes{0x09});
      EXPECT_EQ(get("zuno.val"), Bytes{0x05});
      const saveOutcome again = saveCopy(store, {5, 6});
      EXPECT_TRUE(again.ok());
      EXPECT_EQ(again.aside.kind, setAsideResult::nothingToKeep) << "told once";
    }
  });
}

// Replaced while in use by a file that cannot be read, the results file gives
// nothing in its place: the history in memory stays, with the edit, and is
// saved; the unreadable file is kept aside, and the panel is told.
TEST_F(StateDir, UnreadableReplacementLeavesTheHistoryAsItIs) {
  struct Case {
    const char* what;
    const char* change; // shell in the folder, as the ordinary user
    int readError;
  } cases[] = {
      {"a copy at mode 000 moved over it", "cp zuno.val x; chmod 000 x; mv x zuno.val", EACCES},
      {"a sparse terabyte", "truncate -s 1T zuno.val", EFBIG},
  };
  asOrdinaryUser([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      emptyFolder();
      put("zuno.val", {1, 2, 3});
      stateStore store({at("zuno.val"), at("zuno.val")});
      std::vector<int> rolls;
      store.load(rolls);
      ASSERT_EQ(inFolder(c.change), 0);
      applyEdit(rolls, historyEdit::add(4));
      const saveOutcome saved = save(store, rolls, historyEdit::add(4));
      ASSERT_TRUE(saved.ok()) << saved.error;
      EXPECT_EQ(rolls, (std::vector<int>{1, 2, 3, 4}));
      EXPECT_FALSE(saved.reloaded);
      EXPECT_EQ(saved.aside.kind, setAsideResult::kept);
      EXPECT_TRUE(saved.aside.unreadable);
      EXPECT_TRUE(saved.aside.changed);
      EXPECT_EQ(saved.aside.readError, c.readError);
      EXPECT_EQ(saved.aside.keptAs, "zuno.val.unreadable");
      EXPECT_EQ(get("zuno.val"), (Bytes{1, 2, 3, 4}));
      EXPECT_TRUE(fileExits(at("zuno.val.unreadable")));
    }
  });
}

// A program folder that cannot be written: results go to the user's folder,
// read at first from the file beside the program, which is never changed.
TEST_F(StateDir, ReadOnlyProgramFolderMovesToTheUsersFolder) {
  asOrdinaryUser([&] {
    ASSERT_EQ(mkdir(at("app").c_str(), 0755), 0);
    put("app/zuno.val", {0x04, 0x05});
    ASSERT_EQ(chmod(at("app").c_str(), 0555), 0);

    statePlace place = chooseStatePlace(at("app"), at("home/.local/state/zuno"), runFrom::ownFolder);
    EXPECT_EQ(place.loadFrom, at("app/zuno.val"));
    EXPECT_EQ(place.saveTo, at("home/.local/state/zuno/zuno.val"));
    EXPECT_EQ(modeOf("home/.local/state/zuno"), 0700u);
    stateStore store(place);
    std::vector<int> rolls;
    EXPECT_TRUE(store.load(rolls)) << "the per-user file is to be made at once";
    EXPECT_EQ(rolls, (std::vector<int>{4, 5}));
    rolls.push_back(6);
    ASSERT_TRUE(save(store, rolls, historyEdit::add(6)).ok());
    EXPECT_EQ(get("app/zuno.val"), (Bytes{0x04, 0x05}));

    place = chooseStatePlace(at("app"), at("home/.local/state/zuno"), runFrom::ownFolder);
    EXPECT_EQ(place.loadFrom, place.saveTo) << "once it exists, the per-user file is read";
    rolls.clear();
    stateStore(place).load(rolls);
    EXPECT_EQ(rolls, (std::vector<int>{4, 5, 6}));
  });
}

TEST_F(StateDir, NoUsableFolderIsSaidOnEverySave) {
  asOrdinaryUser([&] {
    ASSERT_EQ(mkdir(at("app").c_str(), 0555), 0);
    ASSERT_EQ(mkdir(at("home").c_str(), 0555), 0);
    const statePlace place = chooseStatePlace(at("app"), at("home/.local/state/zuno"), runFrom::ownFolder);
    EXPECT_EQ(place.saveTo, "");
    stateStore store(place);
    EXPECT_EQ(saveCopy(store, {1}).error, EACCES);
  });
}

// XDG_STATE_HOME naming a file: the reason says so, not "folder is missing".
TEST_F(StateDir, StatePathThroughAFileSaysNotAFolder) {
  asOrdinaryUser([&] {
    ASSERT_EQ(mkdir(at("app").c_str(), 0555), 0);
    put("state", {0x01});
    const statePlace place = chooseStatePlace(at("app"), at("state/zuno"), runFrom::ownFolder);
    EXPECT_EQ(place.saveTo, "");
    stateStore store(place);
    EXPECT_EQ(saveCopy(store, {1}).error, ENOTDIR);
  });
}

// A state folder that cannot be made or looked at says why (its error, not
// "not a plain file"), and a path that cannot be made whole leaves none of its
// folders behind.
TEST_F(StateDir, StateFolderProblemsSayTheirCauseAndLeaveNothing) {
  asOrdinaryUser([&] {
    ASSERT_EQ(mkdir(at("app").c_str(), 0555), 0);
    ASSERT_EQ(mkdir(at("locked").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(at("locked/zuno").c_str(), 0000), 0);
    std::string deep = at("deep");
    for (int i = 0; i < 16; ++i) deep += "/" + std::string(255, 'a' + i);
    struct Case {
      const char* what;
      std::string userDir;
      int error;
    } cases[] = {
        {"a state folder at mode 000", at("locked/zuno"), EACCES},
        {"a state folder path too long", deep + "/zuno", ENAMETOOLONG},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const statePlace place = chooseStatePlace(at("app"), c.userDir, runFrom::ownFolder);
      EXPECT_EQ(place.saveTo, "");
      stateStore store(place);
      EXPECT_EQ(saveCopy(store, {1}).error, c.error);
    }
    EXPECT_FALSE(fileExits(at("deep"))) << "no empty folders are left behind";
  });
}

TEST(UserStateDir, FollowsTheXdgVariables) {
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", "/home/player", 1);
  setenv("XDG_STATE_HOME", "/var/state", 1);
  EXPECT_EQ(userStateDir(), "/var/state/zuno");
  setenv("XDG_STATE_HOME", "relative/ignored", 1);
  EXPECT_EQ(userStateDir(), "/home/player/.local/state/zuno");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(userStateDir(), "/home/player/.local/state/zuno");
  if (home) setenv("HOME", saved.c_str(), 1);
}

void release(const instanceLock& lock) {
  if (lock.lockFd >= 0) close(lock.lockFd);
}

// Whatever lies at the lock's name, one start holds the lock and the next finds
// it busy and reads the holder's note, as an ordinary user; only where nothing
// at all can be locked does a start go on without one, and says why.
TEST_F(StateDir, OneHolderWhateverLiesAtTheLocksName) {
  struct Case {
    const char* what;
    const char* make; // shell, run as root (as the caller when not root) in the folder
    instanceLock::stateOf first;
    int error;
    bool fileAfter; // a regular file at the name afterwards: not a link, FIFO or folder replaced
  } cases[] = {
      {"nothing", "true", instanceLock::held, 0, true},
      {"a file of another user", "printf 99 >zuno.val.lock; chmod 644 zuno.val.lock", instanceLock::held, 0, true},
      {"a file no one can open", "printf 99 >zuno.val.lock; chmod 0 zuno.val.lock", instanceLock::held, 0, true},
      {"a link", "ln -s zuno.val zuno.val.lock", instanceLock::held, 0, false},
      {"a FIFO", "mkfifo zuno.val.lock", instanceLock::held, 0, false},
      {"a folder", "mkdir zuno.val.lock", instanceLock::held, 0, false},
      {"a folder, in a folder that cannot be read", "mkdir zuno.val.lock; chmod 333 .", instanceLock::none, EACCES,
       false},
  };
  const std::string path = at("zuno.val.lock");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("chmod 755 " + dir + "; rm -rf " + dir + "/*").c_str());
    ASSERT_EQ(inFolder(c.make), 0);
    asOrdinaryUser([&] {
      const instanceLock first = lockInstance(path);
      EXPECT_EQ(first.state, c.first);
      EXPECT_EQ(first.error, c.error);
      if (first.state != instanceLock::held) return;
      writeLockNote(first, "12345");
      const instanceLock second = lockInstance(path);
      EXPECT_EQ(second.state, instanceLock::busy);
      EXPECT_EQ(readLockNote(path), "12345");
      EXPECT_EQ(lockInstance(path).state, instanceLock::busy) << "reading the note released the lock";
      release(first);
      const instanceLock again = lockInstance(path);
      EXPECT_EQ(again.state, instanceLock::held) << "the lock outlived its holder";
      writeLockNote(again, "678");
      EXPECT_EQ(readLockNote(path), "678") << "an old note was read";
      release(again);
    });
    if (IsSkipped()) return;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(S_ISREG(st.st_mode), c.fileAfter);
  }
}

namespace {
// A child process as user `uid` with umask `mask`; its gtest failures end it
// with status 1. `body` may wait on pipes the parent writes.
pid_t startAs(uid_t uid, mode_t mask, const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  umask(mask);
  if (becomeUser(uid) != 0) _exit(2);
  body();
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

void expectClean(pid_t pid, const char* who) {
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << who << " failed";
}

// A player kept waiting on a pipe, and the pipes to and from it. Each side
// closes the ends it does not use, so that a read sees the other side gone
// instead of waiting for it; however a case ends, the pipes are closed and the
// player is ended and reaped.
struct waitingPlayer {
  int ready[2] = {-1, -1}; // the player says it holds the lock
  int done[2] = {-1, -1};  // the test lets it go
  pid_t pid = -1;

  static void closeEnd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~waitingPlayer() {
    for (int* fd : {&ready[0], &ready[1], &done[0], &done[1]}) closeEnd(*fd);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};
} // namespace

// Two players of one shared folder, each with their own umask: whoever comes
// second finds the lock busy and the first one's note, and the lock still busy
// once the lock file is removed or replaced by one that neither can open; once the
// first ends, the second holds the lock and its note reaches the first user.
TEST_F(StateDir, TwoUsersOfOneFolderShareOneLock) {
  constexpr uid_t kFirst = 65534, kSecond = 65533;
  for (uid_t uid : {kFirst, kSecond})
    if (const std::string why = whyNotAs(uid); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    mode_t firstMask, secondMask;
    unsigned folderMode;
  } cases[] = {{077, 022, 01777}, {022, 077, 01777}, {077, 077, 0777}, {022, 022, 01777}};
  const std::string path = at("shared/zuno.val.lock");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "umasks " << std::oct << c.firstMask << ", " << c.secondMask
                                      << ", folder " << c.folderMode);
    std::system(("rm -rf " + at("shared")).c_str());
    ASSERT_EQ(mkdir(at("shared").c_str(), 0700), 0);
    ASSERT_EQ(chmod(at("shared").c_str(), c.folderMode), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    waitingPlayer first;
    ASSERT_EQ(pipe(first.ready), 0);
    ASSERT_EQ(pipe(first.done), 0);
    first.pid = startAs(kFirst, c.firstMask, [&] {
      waitingPlayer::closeEnd(first.ready[0]);
      waitingPlayer::closeEnd(first.done[1]);
      const instanceLock lock = lockInstance(path);
      EXPECT_EQ(lock.state, instanceLock::held);
      writeLockNote(lock, "111");
      char b = 0;
      if (write(first.ready[1], "r", 1) != 1 || read(first.done[0], &b, 1) != 1) _exit(3);
    });
    ASSERT_GT(first.pid, 0);
    waitingPlayer::closeEnd(first.ready[1]);
    waitingPlayer::closeEnd(first.done[0]);
    char b = 0;
    ASSERT_EQ(read(first.ready[0], &b, 1), 1) << "the first player never held the lock";
    auto second = [&](const char* step, const char* note) {
      expectClean(startAs(kSecond, c.secondMask, [&] {
                    EXPECT_EQ(lockInstance(path).state, instanceLock::busy) << step;
                    EXPECT_EQ(readLockNote(path), note) << step;
                  }),
                  step);
    };
    second("the lock file as the first made it", "111");
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(std::system(("cd " + at("shared") + " && printf 111 >x && chmod 600 x && mv x zuno.val.lock").c_str()), 0);
    second("the lock file removed, then replaced by root's own", ""); // the note went with it
    ASSERT_EQ(write(first.done[1], "d", 1), 1);
    expectClean(first.pid, "the first player");
    first.pid = -1;
    expectClean(startAs(kSecond, c.secondMask, [&] {
                  const instanceLock lock = lockInstance(path);
                  EXPECT_EQ(lock.state, instanceLock::held);
                  writeLockNote(lock, "222");
                }),
                "the second player, once alone");
    expectClean(startAs(kFirst, c.firstMask, [&] { EXPECT_EQ(readLockNote(path), "222"); }),
                "the first player reading the second's note");
  }
}

// A copy of the program in a writable folder with no results beside it takes
// the player's own file; a file beside the program still wins. An installed
// program, whose folder root can write, keeps to the player's file whatever
// lies beside it, and leaves its folder as it was.
TEST_F(StateDir, PerUserFileWhenNoneIsBesideTheProgram) {
  struct Case {
    const char* what;
    runFrom from;
    bool beside, user;
    const char* expected; // both read and written
  } cases[] = {
      {"neither", runFrom::ownFolder, false, false, "app/zuno.val"},
      {"the per-user file only", runFrom::ownFolder, false, true, "user/zuno.val"},
      {"both", runFrom::ownFolder, true, true, "app/zuno.val"},
      {"beside only", runFrom::ownFolder, true, false, "app/zuno.val"},
      {"installed, neither", runFrom::installation, false, false, "user/zuno.val"},
      {"installed, the per-user file only", runFrom::installation, false, true, "user/zuno.val"},
      {"installed, both", runFrom::installation, true, true, "user/zuno.val"},
      {"installed, beside only", runFrom::installation, true, false, "user/zuno.val"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("rm -rf " + at("app") + " " + at("user") + "; mkdir -p " + at("app")).c_str());
    if (c.beside) put("app/zuno.val", {0x01});
    if (c.user) {
      ASSERT_EQ(mkdir(at("user").c_str(), 0700), 0);
      put("user/zuno.val", {0x02});
    }
    const statePlace place = chooseStatePlace(at("app"), at("user"), c.from);
    EXPECT_EQ(place.saveTo, at(c.expected));
    EXPECT_EQ(place.loadFrom, at(c.expected));
    if (c.from != runFrom::installation) continue;
    stateStore store(place);
    std::vector<int> rolls;
    store.load(rolls);
    EXPECT_EQ(rolls, c.user ? std::vector<int>{2} : std::vector<int>{});
    const saveOutcome saved = saveCopy(store, {7});
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(get("user/zuno.val"), Bytes{0x07});
    EXPECT_EQ(namesIn("app"), c.beside ? std::vector<std::string>{"zuno.val"} : std::vector<std::string>{})
        << "nothing new beside the program";
    if (c.beside) {
      EXPECT_EQ(get("app/zuno.val"), Bytes{0x01}) << "and nothing changed";
    }
  }
}

// A change another program makes to the file while it is in use is never
// written over: the player's edit goes on top of the file's own history.
TEST_F(StateDir, OutsideChangeIsReadBeforeTheNextSave) {
  const Bytes backup = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    std::function<void()> change;
    historyEdit edit;
    Bytes file;
    bool reloaded;
  } cases[] = {
      {"nothing", [] {}, historyEdit::add(10), {9, 10}, false},
      {"backup restored as a new file", [&] { put("new", backup); rename(at("new").c_str(), at("zuno.val").c_str()); },
       historyEdit::add(10), {1, 2, 3, 4, 5, 6, 10}, true},
      {"backup written in place", [&] { put("zuno.val", backup); }, historyEdit::add(10), {1, 2, 3, 4, 5, 6, 10}, true},
      {"backup restored, then del.", [&] { put("zuno.val", backup); }, historyEdit::dropLast(), {1, 2, 3, 4, 5}, true},
      // The history in memory is the same either way: nothing to tell.
      {"backup restored, then clear", [&] { put("zuno.val", backup); }, historyEdit::clear(), {}, false},
      {"a result appended, then del.", [&] { std::ofstream(at("zuno.val"), std::ios::app) << '\x0c'; },
       historyEdit::dropLast(), {9}, true},
      // Nothing to read: the history in memory is the only copy left.
      {"removed", [&] { unlink(at("zuno.val").c_str()); }, historyEdit::add(10), {9, 10}, false},
      {"bytes that are not results", [&] { put("zuno.val", {0xFF, 0x01}); }, historyEdit::add(3), {1, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emptyFolder();
    put("zuno.val", backup);
    stateStore store({at("zuno.val"), at("zuno.val")});
    std::vector<int> rolls;
    store.load(rolls);
    applyEdit(rolls, historyEdit::clear());
    ASSERT_TRUE(save(store, rolls, historyEdit::clear()).ok());
    applyEdit(rolls, historyEdit::add(9));
    ASSERT_TRUE(save(store, rolls, historyEdit::add(9)).ok());

    c.change();
    applyEdit(rolls, c.edit);
    const std::vector<int> mine = rolls;
    const stateStore::outsideChange change = store.noticeChange(c.edit);
    EXPECT_EQ(rolls, mine) << "noticing a change leaves the history given as it is";
    EXPECT_EQ(change.reread && change.rolls != rolls, c.reloaded);
    if (change.reread) rolls = change.rolls;
    ASSERT_NE(store.keepOldFile().kind, setAsideResult::notKept);
    ASSERT_EQ(store.write(rolls), 0);
    EXPECT_EQ(get("zuno.val"), c.file);
    EXPECT_EQ(encodeRolls(rolls), c.file) << "the history in memory is the one saved";
    if (fileExits(at("zuno.val.bad"))) {
      EXPECT_EQ(get("zuno.val.bad"), (Bytes{0xFF, 0x01})) << "the odd bytes are kept first";
    }
  }
}

// Edits that cannot be saved stay in memory, are told before quitting, and go
// on top of the file's history once it can be written, all of them.
TEST_F(StateDir, UnsavedEditsAreCountedAndKept) {
  asOrdinaryUser([&] {
    ASSERT_EQ(mkdir(at("app").c_str(), 0755), 0);
    put("app/zuno.val", {1, 2, 3});
    stateStore store({at("app/zuno.val"), at("app/zuno.val")});
    std::vector<int> rolls;
    store.load(rolls);
    EXPECT_FALSE(store.unsaved());
    ASSERT_EQ(chmod(at("app").c_str(), 0555), 0);

    struct Step {
      historyEdit edit;
      size_t drop, appended; // all the edits not saved, as one
    } steps[] = {
        {historyEdit::dropLast(), 1, 0},
        {historyEdit::add(5), 1, 1},
        {historyEdit::add(6), 1, 2},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.appended);
      applyEdit(rolls, s.edit);
      EXPECT_EQ(save(store, rolls, s.edit).error, EACCES);
      EXPECT_TRUE(store.unsaved());
      EXPECT_EQ(store.unsavedEdit().drop, s.drop);
      EXPECT_EQ(store.unsavedEdit().append.size(), s.appended);
    }

    ASSERT_EQ(chmod(at("app").c_str(), 0755), 0);
    put("app/zuno.val", {1, 2, 3, 4}); // meanwhile, another program
    const saveOutcome retry = save(store, rolls); // the retry on quitting: no edit of its own
    EXPECT_TRUE(retry.ok());
    EXPECT_EQ(get("app/zuno.val"), (Bytes{1, 2, 3, 5, 6}));
    EXPECT_TRUE(retry.reloaded);
    EXPECT_FALSE(store.unsaved());
  });
}

// A clear keeps what it removes in a file of its own name, never through a
// link or into something that is not a file, with the results file's mode
// (plus the owner's read and write), never an old cleared file's.
TEST_F(StateDir, ClearedResultsAreKeptOnlyInAFileOfTheirOwn) {
  struct Case {
    const char* what;
    const char* make; // shell in the folder, as the ordinary user
    int err;
    unsigned mode; // of the new cleared file
  } cases[] = {
      {"nothing there", "true", 0, 0640},
      {"an old one at mode 000", "printf '\\007' >zuno.val.cleared; chmod 0 zuno.val.cleared", 0, 0640},
      {"results file at 0444", "chmod 444 zuno.val", 0, 0644},
      {"no results file", "rm zuno.val", 0, 0644},
      {"a link to another file", "ln -s victim zuno.val.cleared", EINVAL, 0},
      {"a dangling link", "ln -s made-by-link zuno.val.cleared", EINVAL, 0},
      {"a folder", "mkdir zuno.val.cleared", EINVAL, 0},
      {"a FIFO", "mkfifo zuno.val.cleared", EINVAL, 0},
  };
  asOrdinaryUser([&] {
    umask(022);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      emptyFolder();
      put("victim", {0x07});
      put("zuno.val", {1});
      ASSERT_EQ(chmod(at("zuno.val").c_str(), 0640), 0);
      ASSERT_EQ(inFolder(c.make), 0);
      struct stat before;
      const bool existed = lstat(at("zuno.val.cleared").c_str(), &before) == 0;
      EXPECT_EQ(keepCleared(clearedPathFor(at("zuno.val")), {4, 5}), c.err);
      EXPECT_EQ(get("victim"), Bytes{0x07}) << "written through the link";
      EXPECT_FALSE(fileExits(at("made-by-link")));
      struct stat after;
      ASSERT_EQ(lstat(at("zuno.val.cleared").c_str(), &after), 0);
      if (c.err) {
        ASSERT_TRUE(existed);
        EXPECT_EQ(after.st_ino, before.st_ino) << "what was there was replaced";
        continue;
      }
      EXPECT_EQ(after.st_mode & 07777, c.mode);
      std::vector<int> back;
      EXPECT_TRUE(readCleared(at("zuno.val.cleared"), back));
      EXPECT_EQ(back, (std::vector<int>{4, 5}));
    }
  });
}

// A full disk: the clear is told, and the batch kept before stays whole.
TEST_F(StateDir, ClearedResultsOnAFullDiskSayWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  const std::string disk = at("disk");
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  if (std::system(("mount -t tmpfs -o size=64k tmpfs " + disk).c_str()) != 0) GTEST_SKIP() << "no tmpfs mount";
  put("disk/zuno.val", {1});
  EXPECT_EQ(keepCleared(at("disk/zuno.val.cleared"), {8}), 0);
  std::system(("dd if=/dev/zero of=" + disk + "/fill bs=4k 2>/dev/null").c_str());
  EXPECT_EQ(keepCleared(at("disk/zuno.val.cleared"), std::vector<int>(200000, 3)), ENOSPC);
  std::vector<int> back;
  EXPECT_TRUE(readCleared(at("disk/zuno.val.cleared"), back));
  EXPECT_EQ(back, std::vector<int>{8});
  std::system(("umount " + disk).c_str());
}

// A cleared file that cannot be read, or holds bytes that are not results, is
// not offered and is moved out of the way of the next clear, never read whole.
TEST_F(StateDir, UnreadableClearedFileIsSetAside) {
  struct Case {
    const char* what;
    const char* make;
    const char* aside;
  } cases[] = {
      {"no permission", "printf '\\001' >zuno.val.cleared; chmod 0 zuno.val.cleared", "zuno.val.cleared.unreadable"},
      {"a sparse terabyte", "truncate -s 1T zuno.val.cleared", "zuno.val.cleared.unreadable"},
      {"bytes that are not results", "printf 'ab' >zuno.val.cleared", "zuno.val.cleared.bad"},
  };
  asOrdinaryUser([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      emptyFolder();
      ASSERT_EQ(inFolder(c.make), 0);
      std::vector<int> back = {9};
      EXPECT_FALSE(readCleared(at("zuno.val.cleared"), back));
      EXPECT_EQ(back, std::vector<int>{9});
      EXPECT_FALSE(fileExits(at("zuno.val.cleared")));
      EXPECT_TRUE(fileExits(at(c.aside)));
    }
  });
}
