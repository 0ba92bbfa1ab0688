/*
 * Checks how programRunsFrom tells an installed program from one run out of its own folder. It
 * compares the program's folder with the install folder, accepts anything under /usr, and lets the
 * packaged flag settle the matter alone. The first test uses paths that need not exist; the second
 * builds a real link.
 */
#include "app/installation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Where the program is found decides whether it counts as installed.
TEST(programRunsFrom, InstalledWhereTheInstallPutsItOrUnderUsr) {
  struct Case {
    const char* what;
    const char* programDir;
    // Compared as a folder, not as text: a trailing slash or a ".." still matches. The match is
    // exact, so a folder below or above the install folder does not count.
    const char* installDir;
    // When true, even a build tree counts as an installation.
    bool packaged;
    runFrom expected;
  } cases[] = {
      {"a build tree", "/home/p/zuno/build", "/usr/local/games", false, runFrom::ownFolder},
      {"a copy in ~/bin", "/home/p/bin", "/usr/local/games", false, runFrom::ownFolder},
      {"where the install puts it", "/usr/local/games", "/usr/local/games", false, runFrom::installation},
      {"a package's folder", "/usr/games", "/usr/local/games", false, runFrom::installation},
      {"elsewhere under /usr", "/usr/lib/zuno", "/usr/local/games", false, runFrom::installation},
      {"a folder named like /usr", "/usrx/games", "/usr/local/games", false, runFrom::ownFolder},
      {"a prefix in the home", "/home/p/.local/games", "/home/p/.local/games/", false, runFrom::installation},
      {"the prefix written with ..", "/home/p/.local/games", "/home/p/.local/bin/../games", false,
       runFrom::installation},
      {"below the install's folder", "/home/p/.local/games/old", "/home/p/.local/games", false, runFrom::ownFolder},
      {"the prefix itself", "/home/p", "/home/p/games", false, runFrom::ownFolder},
      {"built for a package, anywhere", "/home/p/zuno/build", "/usr/local/games", true, runFrom::installation},
      {"the folder unknown", "", "/usr/local/games", false, runFrom::ownFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(programRunsFrom(c.programDir, c.installDir, c.packaged), c.expected);
  }
}

// An install folder reached through a link is the folder the program is found in.
TEST(programRunsFrom, InstallFolderThroughALink) {
  char tmpl[] = "/tmp/zuno_install_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // The link's target is relative to the folder holding the link, so prefix/games and opt/games
  // are one folder under two names.
  ASSERT_EQ(std::system(("mkdir -p " + dir + "/opt/games && ln -s opt " + dir + "/prefix").c_str()), 0);
  EXPECT_EQ(programRunsFrom(dir + "/opt/games", dir + "/prefix/games", false), runFrom::installation);
  // The parent of the install folder stays outside even when the link is resolved.
  EXPECT_EQ(programRunsFrom(dir + "/opt", dir + "/prefix/games", false), runFrom::ownFolder);
  EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

} // namespace
