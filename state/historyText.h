#pragma once
// The roll history as plain text, for the clipboard and for dropped files.
#include <cstddef>
#include <string>
#include <vector>

// One result per line, oldest first, each line ending in '\n'.
std::string historyText(const std::vector<int>& rolls);

// Why a paste brought nothing, with what the player needs to know; the
// session words it for the panel.
struct pasteProblem {
  enum kind {
    none,
    notAResult,   // `token` (item `item`, line `line`) is no result 0..36
    noResults,    // the text holds separators only, or nothing
    tooManyFiles, // more than kMaxDroppedFiles names
    nulInName,    // `path` holds a NUL written as %00: it would end there and lead to another file
    rawNulInName, // `path` holds a NUL byte as it stands in the list
    fileMissing,  // `path` is not there, in a folder that is (`unreadable` with ENOENT: no such folder)
    tooLarge,     // the text is larger than kMaxInputBytes
    filesTooLarge, // the files together are, `path` the one that went past
    unreadable,   // `path` could not be read: `err` (EFBIG: larger than kMaxInputBytes)
    noMemory,     // the memory could not hold it
  } what = none;
  std::string path;  // the file concerned, as named in the list ("" for the text itself)
  std::string token; // the bad token's bytes as they stand, its first 65 at most
  size_t item = 0, line = 0;
  int err = 0;
};

// What a paste holds.
struct pastedRolls {
  std::vector<int> rolls; // oldest first; empty unless ok
  bool ok = false;
  pasteProblem problem;   // when not ok: what was wrong, and where
};

// The most files one drop may name.
constexpr size_t kMaxDroppedFiles = 1000;

// Reads results 0..36 written in decimal and separated by any mix of spaces,
// tabs, commas, semicolons and line ends (a leading UTF-8 byte order mark is
// skipped). Anything else makes the whole text fail, naming the first bad
// token by its item number and line; so does a text with no result at all.
pastedRolls parseHistoryText(const char* text, size_t len);

// What a paste or a drop brings: results as text, or a text/uri-list of files
// holding them (links followed, read whole, in order; a bad token is named by
// its file, and its item and line there). All or nothing, as parseHistoryText.
// A text or the files together above kMaxInputBytes, more than
// kMaxDroppedFiles files, or a name holding a NUL (raw or %00) are refused whole, as is what
// does not fit in memory.
pastedRolls readPastedRolls(const char* text, size_t len);

// The files of a text/uri-list ("file:///tmp/a%20b.txt" lines ending in CRLF,
// LF or nothing, '#' lines ignored), %-escapes decoded; also of GNOME's copied
// files ("copy" or "cut" on a line, then such a list). NUL bytes at the very
// end (GTK adds one) are ignored. Empty when the text is not such a list.
std::vector<std::string> fileUriPaths(const std::string& text);
// Whether a pasted text may be such a list (it starts as one does); the text of
// the files it names is then read instead of the list's own.
bool looksLikeFileList(const char* text, size_t len);
