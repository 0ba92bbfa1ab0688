#include "state/historyText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

#include "state/filesystem.h"

std::string historyText(const std::vector<int>& rolls) {
  std::string text;
  text.reserve(rolls.size() * 3);
  for (int r : rolls) {
    if (r >= 10) text += static_cast<char>('0' + r / 10);
    text += static_cast<char>('0' + r % 10);
    text += '\n';
  }
  return text;
}

namespace {

enum charClass : uint8_t { other, digit, separator, lineEnd };

// One table look-up per byte: a million results are a few megabytes of text.
constexpr std::array<uint8_t, 256> classes() {
  std::array<uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = digit;
  t[' '] = t['\t'] = t[','] = t[';'] = t['\r'] = separator;
  t['\n'] = lineEnd;
  return t;
}
constexpr std::array<uint8_t, 256> kClass = classes();

// A bad token is kept by its first bytes only: enough for the 16 characters
// the panel shows of it (4 bytes at most each) and one more to show it goes on.
constexpr size_t kTokenBytes = 65;

// Appends the results in [p, end) to `rolls`; true when all were results,
// otherwise false with the first bad token, its item number and line within this text.
bool parseInto(const unsigned char* p, const unsigned char* const end, std::vector<int>& rolls, pasteProblem& bad) {
  if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
  // Counted first, so a long text takes exactly the memory its results need.
  size_t tokens = 0;
  for (const unsigned char* q = p; q != end; ++q)
    tokens += kClass[*q] < separator && (q == p || kClass[q[-1]] >= separator);
  rolls.reserve(rolls.size() + tokens);
  const size_t first = rolls.size();
  size_t line = 1;
  while (p != end) {
    const uint8_t c = kClass[*p];
    if (c == lineEnd) { ++line; ++p; continue; }
    if (c == separator) { ++p; continue; }
    const unsigned char* start = p;
    int value = 0;
    bool number = true;
    for (; p != end && kClass[*p] < separator; ++p) {
      if (kClass[*p] != digit) number = false;
      else if (value <= 36) value = value * 10 + (*p - '0');
    }
    if (!number || value > 36) {
      bad.what = pasteProblem::notAResult;
      bad.token.assign(reinterpret_cast<const char*>(start), std::min<size_t>(static_cast<size_t>(p - start), kTokenBytes));
      bad.item = rolls.size() - first + 1;
      bad.line = line;
      return false;
    }
    rolls.push_back(value);
  }
  return true;
}

} // namespace

pastedRolls parseHistoryText(const char* text, size_t len) {
  pastedRolls out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (!parseInto(p, p + len, out.rolls, out.problem)) {
    out.rolls.clear();
    return out;
  }
  if (out.rolls.empty()) {
    out.problem.what = pasteProblem::noResults;
    return out;
  }
  out.ok = true;
  return out;
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
} // namespace

namespace {
// fileUriPaths, with `rawNul` (when given) telling for each path whether a NUL
// byte stood in its line as it came, before any %-escape was decoded.
std::vector<std::string> uriPaths(const std::string& text, std::vector<bool>* rawNul) {
  std::vector<std::string> paths;
  // GTK's lists end with a NUL, after the line end or instead of it.
  size_t end = text.size();
  while (end > 0 && text[end - 1] == '\0') --end;
  // GNOME's copied files (GNOME Files, Caja, Nemo, PCManFM): "copy" or "cut", then the list.
  size_t at = 0;
  for (const char* verb : {"copy\n", "cut\n", "copy\r\n", "cut\r\n"}) {
    const std::string v(verb);
    if (text.compare(0, v.size(), v) == 0) {
      at = v.size();
      break;
    }
  }
  while (at < end) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos || eol > end) eol = end;
    std::string line = text.substr(at, eol - at);
    at = eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // file:///path, or file://localhost/path; another host is not a file here.
    std::string rest;
    if (line.compare(0, 8, "file:///") == 0) rest = line.substr(7);
    else if (line.compare(0, 17, "file://localhost/") == 0) rest = line.substr(16);
    else return {};
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
        path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
        i += 2;
      } else {
        path += rest[i];
      }
    }
    paths.push_back(path);
    if (rawNul) rawNul->push_back(rest.find('\0') != std::string::npos);
  }
  return paths;
}
} // namespace

std::vector<std::string> fileUriPaths(const std::string& text) { return uriPaths(text, nullptr); }

namespace {
pastedRolls refused(pasteProblem::kind what, const std::string& path = "", int err = 0) {
  pastedRolls out;
  out.problem.what = what;
  out.problem.path = path;
  out.problem.err = err;
  return out;
}

pastedRolls fromFiles(const std::vector<std::string>& paths, const std::vector<bool>& rawNul) {
  if (paths.size() > kMaxDroppedFiles)
    return refused(pasteProblem::tooManyFiles);
  pastedRolls out;
  size_t total = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    // The name would end at the NUL and lead to another file.
    if (path.find('\0') != std::string::npos)
      return refused(rawNul[i] ? pasteProblem::rawNulInName : pasteProblem::nulInName, path);
    std::vector<unsigned char> bytes;
    // Links followed: the player chose this file, whatever name it was dropped by.
    if (const int err = readLinkedFile(path, bytes, kMaxInputBytes - total)) {
      if (err == EFBIG && total > 0) return refused(pasteProblem::filesTooLarge, path);
      if (err == ENOENT && isFolder(folderOf(path))) return refused(pasteProblem::fileMissing, path);
      return refused(pasteProblem::unreadable, path, err);
    }
    total += bytes.size();
    pasteProblem bad;
    if (!parseInto(bytes.data(), bytes.data() + bytes.size(), out.rolls, bad)) {
      bad.path = path;
      pastedRolls none;
      none.problem = std::move(bad);
      return none;
    }
  }
  if (out.rolls.empty()) return refused(pasteProblem::noResults);
  out.ok = true;
  return out;
}

} // namespace

bool looksLikeFileList(const char* text, size_t len) {
  const std::string head(text, len < 8 ? len : 8);
  return head.compare(0, 7, "file://") == 0 || head.compare(0, 1, "#") == 0 || head.compare(0, 4, "copy") == 0 ||
         head.compare(0, 3, "cut") == 0;
}

namespace {
pastedRolls readPasted(const char* text, size_t len) {
  if (len > kMaxInputBytes) return refused(pasteProblem::tooLarge);
  if (looksLikeFileList(text, len)) {
    std::vector<bool> rawNul;
    const std::vector<std::string> paths = uriPaths(std::string(text, len), &rawNul);
    if (!paths.empty()) return fromFiles(paths, rawNul);
  }
  return parseHistoryText(text, len);
}
} // namespace

pastedRolls readPastedRolls(const char* text, size_t len) {
  try {
    return readPasted(text, len);
  } catch (const std::bad_alloc&) {
    return refused(pasteProblem::noMemory);
  }
}
