/*
 * Pins the wording of the messages and tooltips the user reads, by calling the text functions with
 * hand-made values and comparing the results with literal strings. The tests share no state, touch
 * no file or clipboard and can run in any order. Short causes come back inside longer sentences:
 * "disk full" for ENOSPC is checked alone, then within "Not saved: disk full" and the "Not
 * cleared" line. Rewording one cause therefore means changing rows in several tests.
 */
#include "session/sentences.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "state/filesystem.h"

// Error 0 means nothing failed and must give an empty text. The phrases carry no capital or full
// stop because other sentences embed them after a colon or in brackets.
TEST(FailureText, EachReasonSaysWhatIsWrong) {
  struct Case {
    int err;
    const char* text;
  } cases[] = {
      {0, ""},
      {ENOSPC, "disk full"},
      {EROFS, "folder is read-only"},
      {EACCES, "no permission"},
      {EIO, "disk error"},
      {ENOENT, "folder is missing"},
      {ENOTDIR, "not a folder"}, // a file where a folder was expected
      {EINVAL, "not a plain file"},
      {ENAMETOOLONG, "name too long"},
      {ENOLCK, "locks not supported"},
      {EFBIG, "larger than 100 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // Compares contents as long as one side is a std::string; with two plain char pointers
    // EXPECT_EQ would compare addresses.
    EXPECT_EQ(failureText(c.err), c.text);
  }
}

// What the store reports, as the panel words it.
TEST(StoreSentences, SayWhatBecameOfTheFile) {
  // The count in an unsaved line comes from the results added, not from the number before them:
  // {1, {5}} reads "1 result", {0, {5, 6}} reads "2 results". In the set-aside rows the first flag
  // selects the "cannot be read" wording, and the second turns "Set aside" into "Not reloaded".
  struct Case {
    std::string said, text;
  } cases[] = {
      {notSavedText({}), ""},
      {notSavedText({saveProblem::notWritten, ENOSPC, false}), "Not saved: disk full"},
      {notSavedText({saveProblem::oldFileNotKept, EACCES, false}), "Not saved: old file not kept, no permission"},
      {notSavedText({saveProblem::oldFileNotKept, EIO, true}), "Not saved: old file stuck, disk error"},
      {setAsideText({}), ""},
      {setAsideText({setAsideResult::notKept, false, false, 0, EACCES, ""}), ""},
      {setAsideText({setAsideResult::kept, false, false, 0, 0, "zuno.val.bad.1"}),
       "Set aside: the results file held bytes that are not results; they are kept in zuno.val.bad.1"},
      {setAsideText({setAsideResult::kept, true, false, EACCES, 0, "zuno.val.unreadable.1"}),
       "Set aside: the results file cannot be read (no permission); it is kept as zuno.val.unreadable.1"},
      {setAsideText({setAsideResult::kept, true, true, EFBIG, 0, "zuno.val.unreadable"}),
       "Not reloaded: the changed results file cannot be read (larger than 100 MB); it is kept as "
       "zuno.val.unreadable"},
      {unsavedText(historyEdit::dropLast(), {saveProblem::notWritten, EACCES, false}),
       "A deletion is not saved: no permission. The file keeps the results deleted."},
      {unsavedText({1, {5}}, {saveProblem::notWritten, EACCES, false}),
       "1 result is not saved: no permission. It is lost if you quit now."},
      {unsavedText({0, {5, 6}}, {saveProblem::notWritten, ENOSPC, false}),
       "2 results are not saved: disk full. They are lost if you quit now."},
      {notClearedText("/some/folder/zuno.val.cleared", ENOSPC),
       "Not cleared: cannot keep the results in zuno.val.cleared (disk full)"},
      {notLockedText(EACCES), "Not locked: no permission"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.said, c.text);
  }
}


namespace {
// Sets the kind alone and leaves the other fields as constructed, so it suits kinds whose sentence
// needs no further detail, as tooLarge and noMemory here.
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
    // The direction matters when a size is just over a limit. Rounded to the nearest, 16800000 and
    // a limit of 16776960 would both read 17 MB; with the size rounded up and the limit down they
    // read 17 and 16. Exact multiples stay as they are, and 0 stays 0 even rounded up.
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
  EXPECT_EQ(notCopiedText(18000000, 16776960),
            "Not copied: the history is 18 MB of text, more than the clipboard takes (16 MB)");
}

// The limit and a lack of memory are said the same way wherever they are met.
TEST(Sentences, EachCauseIsNamedAsWhatItIs) {
  struct Case {
    const char* name;
    // Filled while the table is built, so every call has run before the first comparison. The
    // thread row includes the C library's own message for EAGAIN, which depends on the library and
    // its locale.
    std::string said, expected;
  } cases[] = {
      {"a file over the limit", failureText(EFBIG), "larger than 100 MB"},
      {"a text over the limit", pasteProblemText(problemOf(pasteProblem::tooLarge)), "the text is larger than 100 MB"},
      {"no memory for a paste", pasteProblemText(problemOf(pasteProblem::noMemory)), "not enough memory"},
      {"no memory for a read", failureText(ENOMEM), "not enough memory"},
      {"a full disk", failureText(ENOSPC), "disk full"},
      {"a thread", noHelperThreadText(EAGAIN),
       "Searching without a helper thread: the system would not start one (Resource temporarily unavailable); "
       "searches may take longer"},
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
  // Looks for one phrase, so the rest of this tooltip may change freely. A 1, 2 or 3 can begin a
  // two-digit result up to 36, which is why it needs a key to be entered alone.
  EXPECT_NE(tooltipText(tip::column).find("a lone 1, 2 or 3 with Return or keypad Enter."), std::string::npos);
}

// A paste or a drop that brought nothing says how its transfer ended.
TEST(TransferSentences, SayWhyNothingCame) {
  struct Case {
    transferEnd why;
    // Chooses between the paste and drop wording: noText names "the clipboard" or "the drop", and
    // cancelled names "the paste" or "the drop".
    bool drop;
    const char* text;
  } cases[] = {
      {transferEnd::noText, false, "the clipboard holds no text"},
      {transferEnd::noText, true, "the drop holds no text"},
      {transferEnd::tooLong, false, "the text is larger than 100 MB"},
      {transferEnd::noMemory, true, "not enough memory"},
      {transferEnd::stopped, false, "the other program stopped sending"},
      {transferEnd::tooSlow, true, "the other program took too long (more than 5 s)"},
      {transferEnd::cancelled, false, "the paste was cancelled (Escape)"},
      {transferEnd::cancelled, true, "the drop was cancelled (Escape)"},
      {transferEnd::selfStopped, false, "this program was stopped (suspended) during the paste, and it ran out of time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(notTransferredText(c.why, c.drop), c.text);
  }
}
