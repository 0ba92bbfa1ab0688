// The paste parser against a plain reading of its rule: results 0..36 in
// decimal between spaces, tabs, commas, semicolons and line ends, all or
// nothing; a refusal is one short line of valid UTF-8.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "state/historyText.h"

namespace {
bool isSeparator(unsigned char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n'; }

// The results, or false when a token is not one.
bool plainReading(std::string text, std::vector<int>& rolls) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  size_t i = 0;
  while (i < text.size()) {
    if (isSeparator(text[i])) { ++i; continue; }
    size_t j = i;
    while (j < text.size() && !isSeparator(text[j])) ++j;
    const std::string token = text.substr(i, j - i);
    if (token.find_first_not_of("0123456789") != std::string::npos) return false;
    const size_t digits = token.find_first_not_of('0');
    if (digits != std::string::npos && (token.size() - digits > 2 || std::stoi(token.substr(digits)) > 36)) return false;
    rolls.push_back(digits == std::string::npos ? 0 : std::stoi(token.substr(digits)));
    i = j;
  }
  return true;
}

// A list of files, read line by line: a closing NUL run and a first line of
// "copy" or "cut" (GNOME's copied files) set aside, then local file URIs
// between comments and empty lines. False when a line is anything else.
bool plainPaths(std::string text, std::vector<std::string>& paths) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t eol = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, eol - at));
    at = eol + 1;
  }
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t first = 0;
  if (!lines.empty() && (lines[0] == "copy" || lines[0] == "cut") && text.find('\n') != std::string::npos) first = 1;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '#') continue;
    std::string rest;
    if (line.rfind("file:///", 0) == 0) rest = line.substr(7);
    else if (line.rfind("file://localhost/", 0) == 0) rest = line.substr(16);
    else return false;
    std::string path;
    for (size_t k = 0; k < rest.size(); ++k) {
      if (rest[k] == '%' && k + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[k + 1])) &&
          std::isxdigit(static_cast<unsigned char>(rest[k + 2]))) {
        path += static_cast<char>(std::stoi(rest.substr(k + 1, 2), nullptr, 16));
        k += 2;
      } else {
        path += rest[k];
      }
    }
    paths.push_back(path);
  }
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const pastedRolls got = parseHistoryText(text.data(), text.size());
  std::vector<int> expected;
  const bool fine = plainReading(text, expected) && !expected.empty();
  FUZZ_CHECK(got.ok == fine);
  if (got.ok) {
    FUZZ_CHECK(got.rolls == expected && got.problem.empty());
    const std::string copied = historyText(got.rolls);
    FUZZ_CHECK(parseHistoryText(copied.data(), copied.size()).rolls == got.rolls);
  } else {
    FUZZ_CHECK(got.rolls.empty() && !got.problem.empty());
    FUZZ_CHECK(got.problem.size() <= 200 && validUtf8(got.problem));
  }
  std::vector<std::string> paths;
  if (!plainPaths(text, paths)) paths.clear();
  FUZZ_CHECK(fileUriPaths(text) == paths);
  // Text that names no files is read the same way as a paste or a drop.
  if (fileUriPaths(text).empty()) {
    const pastedRolls pasted = readPastedRolls(text.data(), text.size());
    FUZZ_CHECK(pasted.ok == got.ok && pasted.rolls == got.rolls && pasted.problem == got.problem);
  }
  return 0;
}
