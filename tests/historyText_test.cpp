#include "state/historyText.h"

#include <gtest/gtest.h>

#include <string>

TEST(HistoryText, PastedTextGivesItsResultsOrSaysWhyNot) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> rolls; // empty: nothing pasted
    std::string problem;
  } cases[] = {
      {"one per line", "5\n0\n36\n", {5, 0, 36}, ""},
      {"every separator mixed", " 1,2;3\t4\r\n5 ,; 6\n\n", {1, 2, 3, 4, 5, 6}, ""},
      {"no separator at the end", "17", {17}, ""},
      {"leading zeros", "05 00 036", {5, 0, 36}, ""},
      {"byte order mark", "\xEF\xBB\xBF" "7\n8", {7, 8}, ""},
      {"a word", "1 2 abc 4", {}, "\"abc\" (item 3, line 1) is not a result 0..36"},
      {"above 36", "36\n37\n", {}, "\"37\" (item 2, line 2) is not a result 0..36"},
      {"negative", "4;-1", {}, "\"-1\" (item 2, line 1) is not a result 0..36"},
      {"a fraction", "1.5", {}, "\"1.5\" (item 1, line 1) is not a result 0..36"},
      {"a huge number", "99999999999999999999", {}, "\"9999999999999999...\" (item 1, line 1) is not a result 0..36"},
      {"a control byte", "3 \x01", {}, "\"?\" (item 2, line 1) is not a result 0..36"},
      {"nothing but separators", " ,\n;", {}, "no results in the text"},
      {"empty", "", {}, "no results in the text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pastedRolls got = parseHistoryText(c.text.data(), c.text.size());
    EXPECT_EQ(got.ok, c.problem.empty());
    EXPECT_EQ(got.rolls, c.rolls);
    EXPECT_EQ(got.problem, c.problem);
  }
}

TEST(HistoryText, CopiedTextPastesBackToTheSameHistory) {
  std::vector<int> rolls;
  for (int i = 0; i < 1000; ++i) rolls.push_back(i * 11 % 37);
  const std::string text = historyText(rolls);
  EXPECT_EQ(text.substr(0, 9), "0\n11\n22\n3");
  EXPECT_EQ(parseHistoryText(text.data(), text.size()).rolls, rolls);
}

TEST(HistoryText, OnlyAListOfLocalFileUrisNamesFiles) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> paths;
  } cases[] = {
      {"two files", "file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n", {"/tmp/a.txt", "/tmp/b c.txt"}},
      {"localhost and a comment", "# from a file manager\nfile://localhost/x/y", {"/x/y"}},
      {"another host", "file://server/x", {}},
      {"a web address", "https://example.org/", {}},
      {"results", "1 2 3", {}},
      {"a file among results", "file:///tmp/a\n5\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileUriPaths(c.text), c.paths);
  }
}
