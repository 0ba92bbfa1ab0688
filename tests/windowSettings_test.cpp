/*
 * Checks how the window's scale and position are read from text, chosen, fitted to the screens,
 * and kept in a file. Most tests run a table of cases, with SCOPED_TRACE naming the one that
 * failed. The file tests share a fixture that gives each a fresh folder under /tmp and then save,
 * load or plant odd things at the settings' path. Two of them fork, so that under root the load
 * runs as a user whom file modes bind, and the child reports through its exit status.
 */
#include "state/windowSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "tests/otherUser.h"

namespace {

// Collects the command's standard output in blocks until fread returns 0. The exit status is not
// looked at and standard error is not captured, so the text alone is the result.
std::string shellOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(windowScale, textAndDesktopGiveAQuarterWithinOneToFour) {
  struct Case {
    const char* text;
    double scale; // scaleFromText; 0: not a scale
  };
  // A positive number is rounded to the nearest quarter and then held within 1 to 4: 1.125 is
  // halfway and goes up to 1.25, 1.12 goes down to 1, 7 becomes 4 and 0.5 becomes 1. Zero,
  // negatives, nan, infinity and an overflowing 1e999 are refused, not clamped. Leading space is
  // accepted, while anything after the number, even a space, is not.
  const Case cases[] = {
      {"1", 1},      {"2", 2},        {"1.25", 1.25}, {"1.3", 1.25}, {"1.125", 1.25}, {"1.12", 1},
      {"3.9", 4},    {"4", 4},        {"7", 4},       {"0.5", 1},    {"1e0", 1},      {" 2", 2},
      {nullptr, 0},  {"", 0},         {"0", 0},       {"-2", 0},     {"2x", 0},       {"two", 0},
      {"2 ", 0},     {"nan", 0},      {"inf", 0},     {"1e999", 0},  {"1,5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(scaleFromText(c.text), c.scale);
  }
}

TEST(windowScale, desktopIsXftDpiOverNinetySixElseGdkScale) {
  struct Case {
    const char* dpi;
    const char* gdk;
    double scale;
  };
  // A usable dpi wins even when the other value is larger: 144 / 96 gives 1.5 despite the 3, and
  // 72 / 96 = 0.75 is raised to 1 despite the 2. 110 / 96 is about 1.15 and rounds to 1.25. A
  // null, empty, non-numeric or zero dpi falls through to the second value, and 0 comes back when
  // neither helps.
  const Case cases[] = {
      {"96", nullptr, 1},   {"192", nullptr, 2}, {"144", "3", 1.5}, {"120", nullptr, 1.25},
      {"110", nullptr, 1.25}, {"100", nullptr, 1}, {"96.0", nullptr, 1}, {"72", "2", 1},
      {"480", nullptr, 4},  {"1000", nullptr, 4}, {nullptr, "2", 2}, {"", "2", 2},
      {"dpi", "2", 2},      {"0", "3", 3},        {nullptr, "x", 0}, {nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dpi ? c.dpi : "(none)") + " / " + (c.gdk ? c.gdk : "(none)"));
    EXPECT_EQ(desktopScale(c.dpi, c.gdk), c.scale);
  }
}

TEST(windowScale, environmentThenChoiceThenDesktopThenOne) {
  struct Case {
    double env, chosen, desktop, scale;
  };
  // Zero means not given, and the first value given wins by its place, not its size: {1, 4, 2}
  // yields 1.
  const Case cases[] = {
      {0, 0, 0, 1},   {0, 0, 2, 2},     {0, 1.5, 2, 1.5}, {3, 1.5, 2, 3},
      {1, 4, 2, 1},   {0, 1, 2, 1},     {2.5, 0, 0, 2.5}, {0, 0, 1.75, 1.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.env << " " << c.chosen << " " << c.desktop);
    EXPECT_EQ(chooseScale(c.env, c.chosen, c.desktop), c.scale);
  }
}

TEST(windowScale, stepsAreQuartersAndStopAtTheEnds) {
  struct Case {
    double from;
    int direction;
    double to;
  };
  // At 4 and at 1 a further step changes nothing. A start between quarters still ends on one: 1.3
  // goes up to 1.5, not to 1.55.
  const Case cases[] = {{1, +1, 1.25}, {1.25, +1, 1.5}, {3.75, +1, 4}, {4, +1, 4}, {2, -1, 1.75},
                        {1.25, -1, 1}, {1, -1, 1},      {1.3, +1, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " by " << c.direction);
    EXPECT_EQ(stepScale(c.from, c.direction), c.to);
  }
  // Quarters are exact in binary floating point, so repeated steps gather no error and the exact
  // comparison holds.
  double s = 2;
  for (int i = 0; i < 4; ++i) s = stepScale(s, -1);
  EXPECT_EQ(s, 1) << "four steps down from 2 are exactly 1";
}

TEST(windowSettingsText, readsWhatIsWrittenAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    windowSettings want; // when ok
  };
  // Both lines are optional and may come in either order, the last needs no newline, and a scale
  // of 0 in the result means none was given. Here a scale is not rounded or clamped as
  // scaleFromText does: 1.3, 0.75 and 5 are refused. One bad, repeated or unknown line refuses the
  // whole text, even when another line is good.
  const Case cases[] = {
      {"", true, {}},
      {"# nothing yet\n\n", true, {}},
      {"position 100 200\n", true, {true, 100, 200, 0}},
      {"position -1280 0\nscale 1.5\n", true, {true, -1280, 0, 1.5}},
      {"scale 2\nposition 3 4", true, {true, 3, 4, 2}},
      {"  position  7\t8  \r\n", true, {true, 7, 8, 0}},
      {"scale 4\n", true, {false, 0, 0, 4}},
      {"position 100\n", false, {}},
      {"position 1 2 3\n", false, {}},
      {"position a b\n", false, {}},
      {"position 1.5 2\n", false, {}},
      {"position 99999999 0\n", false, {}},
      {"position 1 2\nposition 3 4\n", false, {}},
      {"scale 1.3\n", false, {}},
      {"scale 0.75\n", false, {}},
      {"scale 5\n", false, {}},
      {"scale\n", false, {}},
      {"scale 2\nscale 2\n", false, {}},
      {"width 400\n", false, {}},
      {"position=1,2\n", false, {}},
      {"\x7f" "ELF\x02\x01", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts out filled with other values, so that a refused text has to reset it to the defaults
    // and an absent line cannot leave the 9 or the 3 behind.
    windowSettings got{true, 9, 9, 3};
    EXPECT_EQ(parseWindowSettings(c.text, got), c.ok);
    EXPECT_EQ(got, c.ok ? c.want : windowSettings{}) << got.x << "," << got.y << " " << got.scale;
  }
  // What formatWindowSettings writes must parse back to the same value, also with no position, no
  // scale or a negative coordinate.
  for (const windowSettings& s : {windowSettings{}, windowSettings{true, -5, 1079, 0},
                                  windowSettings{false, 0, 0, 1.75}, windowSettings{true, 0, 0, 4}}) {
    windowSettings back;
    EXPECT_TRUE(parseWindowSettings(formatWindowSettings(s), back)) << formatWindowSettings(s);
    EXPECT_EQ(back, s) << formatWindowSettings(s);
  }
}

TEST(windowPlace, aWindowOffTheScreenIsPulledBackOntoIt) {
  const screenRect one{0, 0, 1280, 1024};
  const screenRect left{-1920, 0, 1920, 1080}, right{0, 0, 1280, 1024};
  struct Case {
    const char* what;
    screenRect window;
    std::vector<screenRect> screens;
    screenRect want;
  };
  // A 420 x 409 window on the 1280 x 1024 screen can start at most at 1280 - 420 = 860 and 1024 -
  // 409 = 615. The size is kept throughout, so a window larger than the screen goes to its top
  // left corner. At x = -300, 300 of the 420 columns lie on the left monitor, so the window moves
  // to -420, where its right edge meets that monitor's edge at 0. With no screens it stays where
  // it is.
  const Case cases[] = {
      {"inside stays", {100, 200, 420, 409}, {one}, {100, 200, 420, 409}},
      {"at the corner stays", {860, 615, 420, 409}, {one}, {860, 615, 420, 409}},
      {"over the right edge", {1000, 200, 420, 409}, {one}, {860, 200, 420, 409}},
      {"below the bottom", {100, 900, 420, 409}, {one}, {100, 615, 420, 409}},
      {"far off to the right", {3000, 3000, 420, 409}, {one}, {860, 615, 420, 409}},
      {"above and left", {-50, -10, 420, 409}, {one}, {0, 0, 420, 409}},
      {"larger than the screen", {10, 10, 1680, 1636}, {one}, {0, 0, 1680, 1636}},
      {"on the left monitor", {-1000, 100, 420, 409}, {left, right}, {-1000, 100, 420, 409}},
      {"mostly on the left one", {-300, 100, 420, 409}, {left, right}, {-420, 100, 420, 409}},
      {"left monitor gone", {-1000, 100, 420, 409}, {right}, {0, 100, 420, 409}},
      {"nearest of two", {1500, 100, 420, 409}, {left, right}, {860, 100, 420, 409}},
      {"no screen known", {5000, 5000, 420, 409}, {}, {5000, 5000, 420, 409}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const screenRect got = pullInside(c.window, c.screens);
    EXPECT_EQ(got, c.want) << got.x << "," << got.y;
  }
}

// A fresh folder per test, removed afterwards.
class windowSettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zuno_window_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // The folders below dir are not made here, so a first save has to make them itself.
    path = windowSettingsPath(dir + "/state/zuno");
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  void put(const std::string& text) {
    ASSERT_EQ(system(("mkdir -p " + dir + "/state/zuno").c_str()), 0);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the caller goes on.
    std::ofstream(path) << text;
  }
  std::string dir, path;
};

TEST_F(windowSettingsFile, savedSettingsComeBackAndTheFolderIsMadePrivate) {
  EXPECT_EQ(loadWindowSettings(path), windowSettings{}) << "no file: a first start";
  const windowSettings s{true, 640, 12, 2.25};
  ASSERT_EQ(saveWindowSettings(path, s), 0);
  EXPECT_EQ(loadWindowSettings(path), s);
  struct stat st;
  ASSERT_EQ(stat((dir + "/state/zuno").c_str(), &st), 0);
  // The save above made this folder; the mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(saveWindowSettings("", s), ENOENT) << "no per-user folder: nothing is written";
  EXPECT_EQ(loadWindowSettings(""), windowSettings{});
}

TEST_F(windowSettingsFile, anythingButAWellFormedFileGivesTheDefaults) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // Several cases begin with a well-formed position line, so a loader that kept what it had read
  // before the trouble would fail here. The binary text is given its length, 15 characters of the
  // line and 3 more bytes, because a plain literal would end at the zero byte.
  const Case cases[] = {
      {"malformed", [&] { put("position 10 20\nscale 9\n"); }},
      {"binary", [&] { put(std::string("position 10 20\n\0\1\2", 18)); }},
      {"too long", [&] { put("position 10 20\n" + std::string(5000, '#') + "\n"); }},
      {"a terabyte (sparse): never read", [&] {
         put("position 10 20\n");
         // Lengthens the file to 2^40 bytes without writing them, so it takes hardly any disk
         // space.
         ASSERT_EQ(truncate(path.c_str(), off_t{1} << 40), 0);
       }},
      {"a link to a well-formed file", [&] {
         put("position 10 20\n");
         // The target is well formed, so only the link itself can be the reason for the defaults.
         // It is relative and resolves beside path.
         ASSERT_EQ(system(("mv " + path + " " + path + ".real && ln -s window.real " + path).c_str()), 0);
       }},
      {"a folder", [&] { ASSERT_EQ(system(("mkdir -p " + path).c_str()), 0); }},
      {"a dangling link", [&] {
         // Called only to make the folder; the empty file is removed on the next line.
         put("");
         ASSERT_EQ(system(("rm -f " + path + " && ln -s nowhere " + path).c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left a link or a folder at path, which would get in the way of the
    // next one.
    std::system(("rm -rf " + dir + "/state").c_str());
    c.make();
    EXPECT_EQ(loadWindowSettings(path), windowSettings{});
  }
}

// The settings are written only to a plain file of their own: a link (to a
// file of the player's, to the results), a FIFO or a folder at their name is
// left as it is, and the file it leads to untouched.
TEST_F(windowSettingsFile, nothingButAPlainFileIsEverWritten) {
  struct Case {
    const char* what;
    const char* make; // shell, run in the settings' folder
  } cases[] = {
      {"a link to a file of the player's", "echo mine > notes && ln -s notes window"},
      {"a link to the results", "printf '\\001\\002' > zuno.val && ln -s zuno.val window"},
      {"a dangling link", "ln -s notes window"},
      {"a FIFO", "mkfifo window"},
      {"a folder", "mkdir window"},
  };
  const std::string folder = dir + "/state/zuno";
  // The long listing shows type, mode, size and full modification time, so a replaced or rewritten
  // entry shows up, and cat adds the contents. The FIFO is not read, as that would wait for a
  // writer; errors about files a case doesn't have are dropped.
  const std::string listing = "cd " + folder + " && ls -l --time-style=full-iso; cat notes zuno.val 2>/dev/null";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("rm -rf " + dir + "/state && mkdir -p " + folder).c_str());
    ASSERT_EQ(std::system(("cd " + folder + " && " + c.make).c_str()), 0);
    const std::string before = shellOutput(listing);
    // Opening a FIFO for writing normally waits for a reader, and none exists here, so the refusal
    // has to come without such a wait.
    EXPECT_EQ(saveWindowSettings(path, {true, 10, 20, 2}), EINVAL);
    EXPECT_EQ(shellOutput(listing), before);
  }
}

// Root reads any file: the unreadable one is read as user nobody.
TEST_F(windowSettingsFile, anUnreadableFileGivesTheDefaults) {
  put("position 10 20\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  if (geteuid() != 0) {
    EXPECT_EQ(loadWindowSettings(path), windowSettings{});
    return;
  }
  if (const std::string why = whyNotAs(65534); !why.empty()) GTEST_SKIP() << why;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // A failed expectation in the child would not reach the parent's results, so it answers by exit
  // status. _exit skips the exit handlers and the buffered output copied from the parent.
  if (pid == 0) {
    if (becomeUser(65534) != 0) _exit(2);
    _exit(loadWindowSettings(path) == windowSettings{} ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A file saved at mode 000 (by hand, or by an older version) is replaced by one
// its owner can read, and the next start reads the settings back. Its own
// user, not root, so that the mode matters.
TEST_F(windowSettingsFile, anUnreadableFileIsReplacedAtOwnerReadWrite) {
  put("position 10 20\n");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const bool root = geteuid() == 0;
  if (root) {
    if (const std::string why = whyNotAs(65534); !why.empty()) GTEST_SKIP() << why;
    // mkdtemp makes the folder for its owner alone, so the child could neither enter it nor
    // replace the file unless the whole tree became its own.
    ASSERT_EQ(std::system(("chown -R 65534:65534 " + dir).c_str()), 0);
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // Each step has its own exit code to tell which one failed. The status printed below is the raw
  // one, on Linux the code times 256: exit 3 shows as 768.
  if (pid == 0) {
    if (root && becomeUser(65534) != 0) _exit(2);
    const windowSettings s{true, 30, 40, 1.5};
    // Shows that the mode really binds this user before the save is tried; otherwise the rest
    // would prove nothing about replacing an unreadable file.
    if (loadWindowSettings(path) != windowSettings{}) _exit(3);
    if (saveWindowSettings(path, s) != 0) _exit(4);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || (st.st_mode & 0777) != 0600) _exit(5);
    _exit(loadWindowSettings(path) == s ? 0 : 6);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

} // namespace

// The window with its frame fits the work area: the largest quarter up to the
// one wanted, never below 1.
TEST(WindowSettings, TheScaleFitsTheWorkArea) {
  struct Case {
    const char* name;
    double wanted;
    int frameW, frameH;
    screenRect area;
    double scale;
  } cases[] = {
      {"room for all of it", 2, 2, 21, {0, 0, 1920, 1080}, 2},
      {"800 x 600 with a frame: 1.5 would be 614 + 21 high", 2, 2, 21, {0, 0, 800, 600}, 1.25},
      {"the frame decides: 511 fits 532, not 531", 1.25, 2, 21, {0, 0, 800, 531}, 1},
      {"exactly the height", 1.25, 2, 21, {0, 0, 800, 532}, 1.25},
      {"the width decides", 4, 0, 0, {0, 0, 1050, 4000}, 2.5},
      {"a panel takes part of the screen", 2, 0, 0, {0, 30, 1280, 770}, 1.75},
      {"a smaller wish stays", 1.5, 2, 21, {0, 0, 3840, 2160}, 1.5},
      {"no room even at 1", 2, 2, 21, {0, 0, 640, 400}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is 420 x 409 at scale 1, and scaled sizes go to the nearest pixel: 409 x 1.25 =
    // 511.25 counts as 511, which with 21 of frame needs 532 rows. In the area 770 high, scale 2
    // would need 818 and 1.75 needs 716, so 1.75 is chosen.
    EXPECT_EQ(fitScale(c.wanted, 420, 409, c.frameW, c.frameH, c.area), c.scale);
  }
}

TEST(WindowSettings, AWindowIsOnTheScreenItOverlapsMostOrTheNearest) {
  // The answers below are indexes into this list.
  const std::vector<screenRect> screens{{-1920, 0, 1920, 1080}, {0, 0, 800, 600}, {800, 0, 1280, 1024}};
  EXPECT_EQ(screenOf({-100, 0, 420, 409}, screens), 1u); // 320 of its 420 columns on the second
  // 300 columns lie on the first screen and 120 on the second.
  EXPECT_EQ(screenOf({-300, 0, 420, 409}, screens), 0u);
  EXPECT_EQ(screenOf({700, 700, 420, 409}, screens), 2u); // below the second, overlapping the third
  EXPECT_EQ(screenOf({5000, 100, 420, 409}, screens), 2u); // off every screen: the nearest
}
