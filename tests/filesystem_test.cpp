#include "state/filesystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

TEST(FileExits, AnythingOfThatNameCounts) {
  char tmpl[] = "/tmp/zuno_fs_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/file") << "x";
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
  exe[n] = '\0';
  std::string folder(exe);
  folder.erase(folder.rfind('/'));

  ASSERT_EQ(chdir("/"), 0);
  AppSetWorkingDir();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), folder);
}
