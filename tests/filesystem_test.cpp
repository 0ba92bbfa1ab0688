/*
 * Checks three file helpers against the real file system and process. fileExits and
 * AppSetWorkingDir run against a scratch folder under /tmp and the test's own executable, while
 * temporaryOwner is only given names and touches no file.
 */
#include "state/filesystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

TEST(FileExits, AnythingOfThatNameCounts) {
  char tmpl[] = "/tmp/zuno_fs_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/file") << "x";
  // The link's target does not exist, so a check that followed links would call this name missing;
  // the table expects true.
  ASSERT_EQ(symlink("nowhere", (dir + "/dangling").c_str()), 0);

  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {dir + "/file", true},
      {dir, true},
      {dir + "/dangling", true},
      {dir + "/missing", false},
      {dir + "/file/below", false}, // a file is not a folder
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fileExits(c.path), c.exists);
  }
  std::system(("rm -rf " + dir).c_str());
}

TEST(AppSetWorkingDir, MovesToTheExecutablesFolder) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  // readlink writes no closing NUL, which is why one byte of the buffer was held back for it.
  exe[n] = '\0';
  std::string folder(exe);
  folder.erase(folder.rfind('/'));

  // Starting from the root keeps the test from passing merely because it was launched in the
  // program's folder.
  ASSERT_EQ(chdir("/"), 0);
  AppSetWorkingDir();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), folder);
}

TEST(TemporaryOwner, OnlyTheNamesASaveMakes) {
  // pid is the number after ".tmp.", with or without one further number: "zuno.val.tmp.4242.7"
  // gives 4242. 0 means the name is not a temporary of "zuno.val".
  struct Case {
    std::string name;
    long pid;
  } cases[] = {
      {"zuno.val.tmp.4242", 4242},
      {"zuno.val.tmp.4242.7", 4242},
      {"zuno.val.tmp.4242.99", 4242},
      {"zuno.val.tmp", 0},
      {"zuno.val.tmp.", 0},
      {"zuno.val.tmp.backup-2024", 0},
      {"zuno.val.tmp.4242x", 0},
      {"zuno.val.tmp.4242.", 0},
      {"zuno.val.tmp.4242.7.1", 0},
      {"zuno.val.tmp.04242", 0}, // never written with a leading zero
      {"zuno.val.tmp.4242.07", 0},
      {"zuno.val.tmp.-4242", 0},
      {"zuno.val.tmp.12345678901234567890", 0},
      {"zuno.val.lock.tmp.4242", 0},
      {"other.tmp.4242", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(temporaryOwner("zuno.val", c.name), c.pid);
  }
}
