/*
 * Checks the way from pasted or dropped text to a list of results, and back. parseHistoryText
 * reads results straight from text, fileUriPaths decides whether a text is a list of local files,
 * and readPastedRolls takes either kind and applies the size and count limits. Each failure comes
 * back as a problem that pasteProblemText turns into one line for the panel, so most tables
 * compare that wording in full. The file tests work on real files in a scratch folder under /tmp.
 */
#include "state/historyText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <codecvt>
#include <cstdlib>
#include <locale>
#include <fstream>
#include <string>

#include "session/sentences.h"
#include "state/filesystem.h"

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
      {"a no-break space between digits", "1\xC2\xA0" "2", {}, "\"1[U+00A0]2\" (item 1, line 1) is not a result 0..36"},
      {"a zero-width space", "5\xE2\x80\x8B", {}, "\"5[U+200B]\" (item 1, line 1) is not a result 0..36"},
      {"a long run of continuation bytes", "x" + std::string(300000, '\x80'), {},
       "\"x???????????????...\" (item 1, line 1) is not a result 0..36"},
      {"a truncated sequence", "7 \xE2\x82", {}, "\"??\" (item 2, line 1) is not a result 0..36"},
      {"an overlong slash", "\xC0\xAF", {}, "\"??\" (item 1, line 1) is not a result 0..36"},
      {"a surrogate", "\xED\xA0\x80", {}, "\"???\" (item 1, line 1) is not a result 0..36"},
      {"a C1 control", "\xC2\x85", {}, "\"?\" (item 1, line 1) is not a result 0..36"},
      {"letters beyond ASCII, cut after 16", "\xC3\xA9\xF0\x9F\x8E\xB2" + std::string(20, 'a'), {},
       "\"\xC3\xA9\xF0\x9F\x8E\xB2" + std::string(14, 'a') + "...\" (item 1, line 1) is not a result 0..36"},
      {"nothing but separators", " ,\n;", {}, "no results in the text"},
      {"empty", "", {}, "no results in the text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pastedRolls got = parseHistoryText(c.text.data(), c.text.size());
    EXPECT_EQ(got.ok, c.problem.empty());
    // Compared on failures too, so results read before the bad token must not leak out.
    EXPECT_EQ(got.rolls, c.rolls);
    EXPECT_EQ(pasteProblemText(got.problem), c.problem);
  }
}

TEST(HistoryText, CopiedTextPastesBackToTheSameHistory) {
  std::vector<int> rolls;
  // 11 and 37 share no factor, so any 37 neighbours in this list hold each result 0..36 once; 1000
  // entries cover them all many times.
  for (int i = 0; i < 1000; ++i) rolls.push_back(i * 11 % 37);
  const std::string text = historyText(rolls);
  // The ninth character is the first digit of 33, the fourth result (3 * 11 % 37).
  EXPECT_EQ(text.substr(0, 9), "0\n11\n22\n3");
  EXPECT_EQ(parseHistoryText(text.data(), text.size()).rolls, rolls);
}

TEST(HistoryText, OnlyAListOfLocalFileUrisNamesFiles) {
  struct Case {
    const char* name;
    // Texts holding a NUL are built with an explicit length, since a plain literal would end
    // there. A single NUL at the very end is dropped, while one inside a name is kept in the path,
    // where readPastedRolls later refuses it.
    std::string text;
    std::vector<std::string> paths;
  } cases[] = {
      {"two files", "file:///tmp/a.txt\r\nfile:///tmp/b%20c.txt\r\n", {"/tmp/a.txt", "/tmp/b c.txt"}},
      {"localhost and a comment", "# from a file manager\nfile://localhost/x/y", {"/x/y"}},
      {"another host", "file://server/x", {}},
      {"a web address", "https://example.org/", {}},
      {"results", "1 2 3", {}},
      {"a file among results", "file:///tmp/a\n5\n", {}},
      // As file managers write them (RFC 2483 lists, GTK's closing NUL, GNOME's copied files).
      {"LF line ends", "file:///tmp/a\nfile:///tmp/b\n", {"/tmp/a", "/tmp/b"}},
      {"no line end, a NUL (PCManFM)", std::string("file:///tmp/r.txt\0", 18), {"/tmp/r.txt"}},
      {"CRLF then a NUL", std::string("file:///tmp/a\r\n\0", 16), {"/tmp/a"}},
      {"comments between files", "#first\r\nfile:///tmp/a\r\n# second\r\nfile:///tmp/b", {"/tmp/a", "/tmp/b"}},
      {"GNOME's copy", std::string("copy\nfile:///tmp/a\nfile:///tmp/b%20c\0", 38), {"/tmp/a", "/tmp/b c"}},
      {"GNOME's cut, CRLF", "cut\r\nfile:///tmp/a\r\n", {"/tmp/a"}},
      {"copy and no file", "copy\n", {}},
      {"copy of a web address", "copy\nhttps://example.org/", {}},
      {"a NUL inside a name stays", std::string("file:///tmp/a\0b", 15), {std::string("/tmp/a\0b", 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileUriPaths(c.text), c.paths);
  }
}

namespace {
// The panel's line must be short, whole UTF-8: X refuses a long one, and a cut
// sequence draws as garbage.
bool validUtf8(const std::string& s) {
  // Built without a substitute string, the converter throws range_error on bytes it cannot decode,
  // and that exception is the test's answer.
  std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> conv;
  try {
    conv.from_bytes(s);
    return true;
  } catch (const std::range_error&) {
    return false;
  }
}
} // namespace

TEST(HistoryText, EveryProblemIsAShortValidLine) {
  std::string text = "1 2 ";
  // After two good results come all 256 byte values in order, 260 bytes in total. Every suffix of
  // this text ends in 0xFF, which is no result, so each start below has a problem to put into
  // words.
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  // Moving the start one byte at a time puts a different byte at the front of the text in each
  // round, separators and control bytes included.
  for (size_t from = 0; from < text.size(); ++from) {
    const pastedRolls got = parseHistoryText(text.data() + from, text.size() - from);
    SCOPED_TRACE(from);
    const std::string said = pasteProblemText(got.problem);
    // size() counts bytes, so a line rich in multibyte characters has to stay short as well.
    EXPECT_LE(said.size(), 200u);
    EXPECT_TRUE(validUtf8(said)) << said;
  }
}

// A drop or a pasted list of file:// addresses: each file read whole (through a
// link too), a bad token named by its file and its line there; anything that is
// not a plain file of a sensible size, or a name that is not one, refused whole.
TEST(HistoryText, DroppedFilesAreReadWholeOrRefused) {
  char tmpl[] = "/tmp/zuno_drop_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  auto make = [&](const std::string& sh) { ASSERT_EQ(std::system(("cd " + dir + " && " + sh).c_str()), 0); };
  // The FIFO has no writer, so an ordinary blocking open for reading would hang the test. The huge
  // file is sparse and takes almost no disk space. The file sixty holds a 5 followed by spaces,
  // which parses well, so only its sum with fifty can fail: 60,000,002 + 50,000,000 bytes is over
  // the limit, though each alone is under it.
  make("printf '1\\n2\\n' >a.txt; printf '3\\n\\n4 x5\\n' >bad.txt; printf '36' >'b c.txt'; ln -s a.txt link.txt; ln -s gone dangling;"
       "mkfifo fifo; mkdir folder; truncate -s 1T huge; : >empty;"
       "{ printf '5\\n'; head -c 60000000 /dev/zero | tr '\\0' ' '; } >sixty; truncate -s 50000000 fifty");
  // dir begins with a slash, so the address has three slashes and an empty host, which means this
  // machine.
  const std::string u = "file://" + dir + "/";
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> rolls;
    std::string problem;
  } cases[] = {
      {"two files in order", u + "a.txt\r\n" + u + "b%20c.txt\r\n", {1, 2, 36}, ""},
      {"a link to a text file", u + "link.txt\n", {1, 2}, ""},
      {"PCManFM's list: no line end, a NUL", u + "a.txt" + std::string(1, '\0'), {1, 2}, ""},
      {"PCManFM's copied file", "copy\n" + u + "b%20c.txt" + std::string(1, '\0'), {36}, ""},
      {"a cut file is read, not moved", "cut\n" + u + "a.txt\n", {1, 2}, ""},
      {"a NUL inside a list names no file", u + "a.txt" + std::string(1, '\0') + "\n" + u + "b%20c.txt", {},
       dir + "/a.txt?: a NUL byte in a file name"},
      {"a bad token in the second file", u + "a.txt\n" + u + "bad.txt\n", {},
       dir + "/bad.txt: \"x5\" (item 3, line 3) is not a result 0..36"},
      {"a FIFO", u + "fifo", {}, dir + "/fifo: not a plain file"},
      {"a folder", u + "folder", {}, dir + "/folder: not a plain file"},
      {"a missing file in a folder that is there", u + "gone", {}, dir + "/gone: file is missing"},
      {"a missing folder", u + "nowhere/gone", {}, dir + "/nowhere/gone: folder is missing"},
      {"a link that leads nowhere", u + "dangling", {}, dir + "/dangling: file is missing"},
      {"a sparse terabyte", u + "huge", {}, dir + "/huge: larger than 100 MB"},
      {"files together over the limit", u + "sixty\n" + u + "fifty", {},
       dir + "/fifty: the files together are larger than 100 MB"},
      {"%00 in a name", u + "a.txt%00.png", {}, dir + "/a.txt?.png: %00 in a file name"},
      {"only empty files", u + "empty", {}, "no results in the text"},
      {"too many files", [&] { std::string t; for (int i = 0; i < 1001; ++i) t += u + "a.txt\n"; return t; }(),
       {}, "more than 1000 files at once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike parseHistoryText, this call opens the files a list names and joins their results in
    // list order: a.txt and then "b c.txt" give 1, 2, 36.
    const pastedRolls got = readPastedRolls(c.text.data(), c.text.size());
    EXPECT_EQ(got.ok, c.problem.empty());
    EXPECT_EQ(got.rolls, c.rolls);
    EXPECT_EQ(pasteProblemText(got.problem), c.problem);
  }
  std::system(("rm -rf " + dir).c_str());
}

TEST(HistoryText, ATextOverTheLimitIsRefusedUnread) {
  // One byte over the limit. If these digits were parsed, they would form a single huge token and
  // the problem would be a bad result, so tooLarge shows that the size was checked first.
  const std::string text(kMaxInputBytes + 1, '1');
  const pastedRolls got = readPastedRolls(text.data(), text.size());
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.problem.what, pasteProblem::tooLarge);
  EXPECT_EQ(pasteProblemText(got.problem), "the text is larger than 100 MB");
}

TEST(HistoryText, ALongPathIsShownByItsEnd) {
  // The path has 5 + 100 + 9 = 114 characters. Its last 60 are 51 d's and "/gone.txt", so the
  // file's name stays readable behind the dots.
  const std::string path = "/tmp/" + std::string(100, 'd') + "/gone.txt";
  const std::string text = "file://" + path;
  EXPECT_EQ(pasteProblemText(readPastedRolls(text.data(), text.size()).problem),
            "..." + path.substr(path.size() - 60) + ": folder is missing");
}
