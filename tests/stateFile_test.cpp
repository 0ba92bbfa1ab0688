#include "state/stateFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "state/filesystem.h"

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
  unsigned modeOf(const std::string& name) const {
    struct stat st;
    return lstat(at(name).c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
  }

  // Runs `body` as user nobody when this test runs as root (the folder is
  // handed over first); the child's gtest failures end it with status 1.
  template <class F> void asOrdinaryUser(F body) {
    if (geteuid() != 0) {
      body();
      return;
    }
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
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
  ASSERT_TRUE(store.save(someRolls(30)));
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

  removeOwnTemporaries(at("zuno.val"));
  EXPECT_TRUE(fileExits(at("zuno.val.tmp"))) << "a link is not one of our temporaries";
  EXPECT_TRUE(fileExits(at("zuno.val.tmp." + pid + ".1")));
  put("zuno.val.tmp.99999", {0x09}); // what a killed save leaves
  removeOwnTemporaries(at("zuno.val"));
  EXPECT_FALSE(fileExits(at("zuno.val.tmp.99999")));
  EXPECT_EQ(get("victim"), Bytes{0x07});
}

TEST_F(StateDir, SymlinkedStateFileKeepsItsLinkAndMode) {
  ASSERT_EQ(mkdir(at("elsewhere").c_str(), 0755), 0);
  put("elsewhere/real.val", {0x01});
  ASSERT_EQ(chmod(at("elsewhere/real.val").c_str(), 0600), 0);
  ASSERT_EQ(symlink(at("elsewhere/real.val").c_str(), at("zuno.val").c_str()), 0);

  stateStore store(chooseStatePlace(dir, at("user")));
  std::vector<int> rolls;
  EXPECT_FALSE(store.load(rolls));
  EXPECT_EQ(rolls, std::vector<int>{1});
  rolls.push_back(2);
  ASSERT_TRUE(store.save(rolls));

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
    const statePlace place = chooseStatePlace(dir, at("user"));
    EXPECT_EQ(place.saveTo, at("user/zuno.val"));
    EXPECT_EQ(place.loadFrom, at("user/zuno.val"));
    EXPECT_EQ(modeOf("user"), 0700u);

    // Even handed the name directly, the loader returns at once and saving fails.
    const auto start = std::chrono::steady_clock::now();
    stateStore direct({at("zuno.val"), at("zuno.val")});
    std::vector<int> rolls;
    direct.load(rolls);
    EXPECT_TRUE(rolls.empty());
    EXPECT_FALSE(direct.save({1}));
    EXPECT_FALSE(direct.problem().empty());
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
  ASSERT_TRUE(store.save(rolls));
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
  if (geteuid() != 0 || protectedLinks != 1)
    GTEST_SKIP() << "needs root to make another user's file, and protected hard links";
  const Bytes original = {0x03, 0x30, 0x07};
  put("zuno.val", original); // root's, readable by all
  asOrdinaryUser([&] {
    stateStore store({at("zuno.val"), at("zuno.val")});
    std::vector<int> rolls;
    store.load(rolls);
    ASSERT_TRUE(store.save(rolls)) << store.problem();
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
    EXPECT_FALSE(store.save({3, 9}));
    EXPECT_EQ(store.problem().find("old file not kept"), 0u) << store.problem();
    EXPECT_EQ(get("app/zuno.val"), (Bytes{0x03, 0x30}));

    ASSERT_EQ(chmod(at("app").c_str(), 0755), 0);
    EXPECT_TRUE(store.save({3, 9}));
    EXPECT_EQ(store.problem(), "");
    EXPECT_EQ(get("app/zuno.val.bad"), (Bytes{0x03, 0x30}));
    EXPECT_EQ(get("app/zuno.val"), (Bytes{0x03, 0x09}));
  });
}

TEST_F(StateDir, UnreadableFileIsSetAsideWhole) {
  asOrdinaryUser([&] {
    put("zuno.val", {0x01, 0x02, 0x03});
    put("zuno.val.unreadable", {0x09});
    ASSERT_EQ(chmod(at("zuno.val").c_str(), 0), 0);
    stateStore store(chooseStatePlace(dir, at("user")));
    std::vector<int> rolls;
    EXPECT_TRUE(store.load(rolls));
    EXPECT_TRUE(rolls.empty());
    ASSERT_TRUE(store.save({5}));
    ASSERT_EQ(chmod(at("zuno.val.unreadable.1").c_str(), 0600), 0);
    EXPECT_EQ(get("zuno.val.unreadable.1"), (Bytes{0x01, 0x02, 0x03}));
    EXPECT_EQ(get("zuno.val.unreadable"), Bytes{0x09});
    EXPECT_EQ(get("zuno.val"), Bytes{0x05});
  });
}

// A program folder that cannot be written: results go to the user's folder,
// read at first from the file beside the program, which is never changed.
TEST_F(StateDir, ReadOnlyProgramFolderMovesToTheUsersFolder) {
  asOrdinaryUser([&] {
    ASSERT_EQ(mkdir(at("app").c_str(), 0755), 0);
    put("app/zuno.val", {0x04, 0x05});
    ASSERT_EQ(chmod(at("app").c_str(), 0555), 0);

    statePlace place = chooseStatePlace(at("app"), at("home/.local/state/zuno"));
    EXPECT_EQ(place.loadFrom, at("app/zuno.val"));
    EXPECT_EQ(place.saveTo, at("home/.local/state/zuno/zuno.val"));
    EXPECT_EQ(modeOf("home/.local/state/zuno"), 0700u);
    stateStore store(place);
    std::vector<int> rolls;
    EXPECT_TRUE(store.load(rolls)) << "the per-user file is to be made at once";
    EXPECT_EQ(rolls, (std::vector<int>{4, 5}));
    rolls.push_back(6);
    ASSERT_TRUE(store.save(rolls));
    EXPECT_EQ(get("app/zuno.val"), (Bytes{0x04, 0x05}));

    place = chooseStatePlace(at("app"), at("home/.local/state/zuno"));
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
    const statePlace place = chooseStatePlace(at("app"), at("home/.local/state/zuno"));
    EXPECT_EQ(place.saveTo, "");
    stateStore store(place);
    EXPECT_FALSE(store.save({1}));
    EXPECT_EQ(store.problem(), "no permission");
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

TEST(InstanceLock, OnlyOneHolderAtATime) {
  char tmpl[] = "/tmp/zuno_lock_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/zuno.val.lock";
  const instanceLock first = lockInstance(path);
  ASSERT_EQ(first.state, instanceLock::held);
  writeLockNote(first, "12345");
  // Another open of the file (as a second program makes) does not take it.
  EXPECT_EQ(lockInstance(path).state, instanceLock::busy);
  EXPECT_EQ(readLockNote(path), "12345");
  EXPECT_EQ(lockInstance(path).state, instanceLock::busy) << "reading the note released the lock";
  close(first.fd);
  const instanceLock again = lockInstance(path);
  EXPECT_EQ(again.state, instanceLock::held);
  close(again.fd);
  std::system((std::string("rm -rf ") + tmpl).c_str());
}
