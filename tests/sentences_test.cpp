#include "session/sentences.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "state/filesystem.h"

namespace {
pasteProblem problemOf(pasteProblem::kind what) {
  pasteProblem p;
  p.what = what;
  return p;
}
} // namespace

// One unit, MB of 10^6 bytes: a size over a limit never reads as the limit.
TEST(Sentences, SizesAreInMegabytesOfAMillionBytes) {
  struct Case {
    size_t bytes;
    rounding r;
    const char* said;
  } cases[] = {
      {kMaxInputBytes, rounding::up, "100 MB"},   {18000000, rounding::up, "18 MB"},
      {18000001, rounding::up, "19 MB"},          {16776960, rounding::down, "16 MB"},
      {16776960, rounding::up, "17 MB"},          {0, rounding::up, "0 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(sizeText(c.bytes, c.r), c.said);
  }
  // What X takes in one request on most servers (4 M words less a header).
  EXPECT_EQ(notCopiedLine(18000000, 16776960),
            "Not copied: the history is 18 MB of text, more than the clipboard takes (16 MB)");
}

// The limit and a lack of memory are said the same way wherever they are met.
TEST(Sentences, EachCauseIsNamedAsWhatItIs) {
  struct Case {
    const char* name;
    std::string said, expected;
  } cases[] = {
      {"a file over the limit", errorText(EFBIG), "larger than 100 MB"},
      {"a text over the limit", pasteProblemText(problemOf(pasteProblem::tooLarge)), "the text is larger than 100 MB"},
      {"no memory for a paste", pasteProblemText(problemOf(pasteProblem::noMemory)), "not enough memory"},
      {"no memory for a read", errorText(ENOMEM), "not enough memory"},
      {"an empty clipboard", pasteProblemText(problemOf(pasteProblem::clipboardEmpty)), "the clipboard holds no text"},
      {"an empty drop", pasteProblemText(problemOf(pasteProblem::dropEmpty)), "the drop holds no text"},
      {"a full disk", errorText(ENOSPC), "disk full"},
      {"a thread", threadFailedLine(EAGAIN),
       "Not finished: the last step could not start a thread (Resource temporarily unavailable)"},
      {"no lock", notLockedLine(ENOLCK), "Not locked: locks not supported"},
      {"a clear not kept", notClearedLine("/home/a/zuno.val.cleared", EROFS),
       "Not cleared: cannot keep the results in zuno.val.cleared (folder is read-only)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.said, c.expected);
  }
}

// The tooltips name the keys the program reads, from the one table of keys.
TEST(Sentences, TheTooltipsNameTheKeys) {
  EXPECT_EQ(tooltipText(tip::up),
            "Keep the bets on the charted side of the split (the number says how many). Keys: Up, keypad /");
  EXPECT_EQ(tooltipText(tip::del),
            "Remove the newest result. Key: Backspace. Ctrl+Z undoes any change, Ctrl+Shift+Z or Ctrl+Y redoes it");
  EXPECT_NE(tooltipText(tip::column).find("a lone 1, 2 or 3 with Return or keypad Enter."), std::string::npos);
}
