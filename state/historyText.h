#pragma once
// The roll history as plain text, for the clipboard and for dropped files.
#include <cstddef>
#include <string>
#include <vector>

// One result per line, oldest first, each line ending in '\n'.
std::string historyText(const std::vector<int>& rolls);

// What a paste holds.
struct pastedRolls {
  std::vector<int> rolls; // oldest first; empty unless ok
  bool ok = false;
  std::string problem;    // when not ok: the first bad token and where it is, in a few words
  int error = 0;          // a file that could not be read: why (an errno value, for the session
                          // to word after `problem`, which then ends in ": ")
};

// The most files one drop may name.
constexpr size_t kMaxDroppedFiles = 1000;

// Reads results 0..36 written in decimal and separated by any mix of spaces,
// tabs, commas, semicolons and line ends (a leading UTF-8 byte order mark is
// skipped). Anything else makes the whole text fail, naming the first bad
// token by its item number and line (a short, valid UTF-8 excerpt of it, a
// space-like character named as "[U+00A0]"); so does a text with no result at all.
pastedRolls parseHistoryText(const char* text, size_t len);

// What a paste or a drop brings: results as text, or a text/uri-list of files
// holding them (links followed, read whole, in order; a bad token is named by
// its file, and its item and line there). All or nothing, as parseHistoryText.
// A text or the files together above kMaxInputBytes, more than
// kMaxDroppedFiles files, or a name holding %00 are refused whole, as is what
// does not fit in memory.
pastedRolls readPastedRolls(const char* text, size_t len);

// The files of a text/uri-list ("file:///tmp/a%20b.txt" lines ending in CRLF,
// LF or nothing, '#' lines ignored), %-escapes decoded; also of GNOME's copied
// files ("copy" or "cut" on a line, then such a list). NUL bytes at the very
// end (GTK adds one) are ignored. Empty when the text is not such a list.
std::vector<std::string> fileUriPaths(const std::string& text);
