/*
 * Checks which action a list of arguments gives and what text goes with it. The tests of arguments
 * go through readArgs, which puts a program name in front and hands the list to readCommandLine,
 * so the cases hold only what a user types after the name. Texts are checked by their opening,
 * line count and key phrases, so other wording can change without breaking a test.
 */
#include "app/commandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

// args is a copy, so the insert leaves the caller's list alone: {"--help"} is passed on as a count
// of 2 with "zuno" first. Unlike main's argv, the array has no null after its last element, so
// only the count marks its end.
commandLineAction readArgs(std::vector<const char*> args) {
  args.insert(args.begin(), "zuno");
  return readCommandLine(static_cast<int>(args.size()), args.data());
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(commandLine, eachArgumentListGivesItsAction) {
  struct Case {
    std::vector<const char*> args;
    commandLineAction::kind what;
    int exitCode;
    const char* named; // the argument a refusal names
  };
  const Case cases[] = {
      {{}, commandLineAction::run, 0, nullptr},
      {{"--version"}, commandLineAction::show, 0, nullptr},
      {{"--help"}, commandLineAction::show, 0, nullptr},
      {{"-v"}, commandLineAction::refuse, 2, "-v"},
      {{"--Version"}, commandLineAction::refuse, 2, "--Version"},
      {{""}, commandLineAction::refuse, 2, "''"},
      {{"zuno.val"}, commandLineAction::refuse, 2, "zuno.val"},
      {{"--help", "--version"}, commandLineAction::refuse, 2, "--version"},
      {{"--version", "x"}, commandLineAction::refuse, 2, "'x'"},
      {{"y", "--help"}, commandLineAction::refuse, 2, "'y'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const commandLineAction got = readArgs(c.args);
    EXPECT_EQ(got.what, c.what);
    // For run the program goes on, so its exitCode is not compared.
    if (got.what != commandLineAction::run) {
      EXPECT_EQ(got.exitCode, c.exitCode);
    }
    if (c.named != nullptr) {
      EXPECT_EQ(lines(got.text), 1) << got.text;
      EXPECT_NE(got.text.find(c.named), std::string::npos) << got.text;
      // rfind from position 0 can match only at the very start, so this checks a prefix.
      EXPECT_EQ(got.text.rfind("zuno: ", 0), 0u) << got.text;
    }
  }
}

TEST(commandLine, versionIsOneLineNamingTheProgram) {
  const std::string text = readArgs({"--version"}).text;
  // regex_match has to cover the whole text: "Zuno 1.2\n" passes, while "Zuno 1\n" or a second
  // line fails.
  EXPECT_TRUE(std::regex_match(text, std::regex("Zuno [0-9]+(\\.[0-9]+)+\n"))) << text;
}

TEST(commandLine, helpSaysUsageWhereResultsAreKeptAndTheKeys) {
  const std::string text = readArgs({"--help"}).text;
  EXPECT_EQ(text.rfind("Usage: zuno", 0), 0u);
  for (const char* part : {"--version", "zuno.val", "~/.local/state/zuno", "Escape", "Ctrl+Z", "Ctrl+V",
                           "Ctrl+plus", "Ctrl+minus", "Ctrl+0", "ZUNO_SCALE", "Xft.dpi", "zuno/window"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  EXPECT_LE(lines(text), 22);
}

TEST(commandLine, noDisplaySaysWhatDisplayHolds) {
  struct Case {
    const char* display;
    const char* said;
  };
  // getenv gives null for a variable that is not set and "" for an empty one, so the two need
  // separate messages.
  const Case cases[] = {{nullptr, "DISPLAY is not set"}, {"", "DISPLAY is empty"}, {":7", "DISPLAY is ':7'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string text = noDisplayMessage(c.display);
    EXPECT_EQ(lines(text), 1);
    EXPECT_EQ(text.rfind("zuno: cannot open the X display (", 0), 0u) << text;
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
  }
}

} // namespace
