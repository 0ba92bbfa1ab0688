#include "state/historyText.h"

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

// The length of the valid UTF-8 sequence at p (1 to 4), 0 when none starts there.
size_t utf8Length(const unsigned char* p, const unsigned char* end, uint32_t& code) {
  const size_t left = static_cast<size_t>(end - p);
  const unsigned char b = p[0];
  auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < left && p[i] >= lo && p[i] <= hi;
  };
  if (b < 0x80) { code = b; return 1; }
  if (b >= 0xC2 && b <= 0xDF && cont(1)) { code = (b & 0x1Fu) << 6 | (p[1] & 0x3Fu); return 2; }
  if (b >= 0xE0 && b <= 0xEF) {
    const unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF; // no overlong, no surrogate
    if (!cont(1, lo, hi) || !cont(2)) return 0;
    code = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    const unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    if (!cont(1, lo, hi) || !cont(2) || !cont(3)) return 0;
    code = (b & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

// Characters that look like a space, or like nothing at all, in the panel.
bool invisible(uint32_t c) {
  return c == 0xA0 || c == 0xAD || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

// Bytes as the player can read them in one line of the panel: at most
// `maxChars` characters of valid UTF-8 (then "..."), a byte that starts no
// character or a control as "?", a space-like or invisible character by name
// ("[U+00A0]"), so that "1[U+00A0]2" is not read as two results.
std::string shown(const unsigned char* p, const unsigned char* end, size_t maxChars) {
  std::string s;
  for (size_t chars = 0; p != end; ++chars) {
    if (chars == maxChars) return s + "...";
    uint32_t c = 0;
    const size_t n = utf8Length(p, end, c);
    if (n == 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      s += '?';
    } else if (invisible(c)) {
      static const char hex[] = "0123456789ABCDEF";
      s += "[U+";
      for (int shift = c > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4) s += hex[(c >> shift) & 0xF];
      s += ']';
    } else {
      s.append(reinterpret_cast<const char*>(p), n);
    }
    p += n == 0 ? 1 : n;
  }
  return s;
}

constexpr size_t kTokenChars = 16;

// Appends the results in [p, end) to `rolls`; "" when all were results,
// otherwise the first bad token, its item number and line within this text.
std::string parseInto(const unsigned char* p, const unsigned char* const end, std::vector<int>& rolls) {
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
    if (!number || value > 36)
      return "\"" + shown(start, p, kTokenChars) + "\" (item " + std::to_string(rolls.size() - first + 1) +
             ", line " + std::to_string(line) + ") is not a result 0..36";
    rolls.push_back(value);
  }
  return "";
}

} // namespace

pastedRolls parseHistoryText(const char* text, size_t len) {
  pastedRolls out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  out.problem = parseInto(p, p + len, out.rolls);
  if (!out.problem.empty()) {
    out.rolls.clear();
    return out;
  }
  if (out.rolls.empty()) {
    out.problem = "no results in the text";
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

std::vector<std::string> fileUriPaths(const std::string& text) {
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
  }
  return paths;
}

namespace {
constexpr size_t kPathChars = 60;

// A file's name as the panel shows it: its last characters when it is long.
std::string shownPath(const std::string& path) {
  const auto* p = reinterpret_cast<const unsigned char*>(path.data());
  const unsigned char* begin = p;
  const unsigned char* const end = p + path.size();
  size_t chars = 0;
  for (const unsigned char* q = p; q != end; ++q) chars += (*q & 0xC0) != 0x80;
  for (; chars > kPathChars && begin != end; ++begin) chars -= (*begin & 0xC0) != 0x80;
  while (begin != end && (*begin & 0xC0) == 0x80) ++begin;
  return (begin != p ? "..." : "") + shown(begin, end, kPathChars);
}

pastedRolls refused(std::string problem) {
  pastedRolls out;
  out.problem = std::move(problem);
  return out;
}

pastedRolls fromFiles(const std::vector<std::string>& paths) {
  if (paths.size() > kMaxDroppedFiles)
    return refused("more than " + std::to_string(kMaxDroppedFiles) + " files at once");
  pastedRolls out;
  size_t total = 0;
  for (const std::string& path : paths) {
    // The name would end at the NUL and lead to another file.
    if (path.find('\0') != std::string::npos) return refused(shownPath(path) + ": %00 in a file name");
    std::vector<unsigned char> bytes;
    // Links followed: the player chose this file, whatever name it was dropped by.
    if (const int err = readLinkedFile(path, bytes, kMaxInputBytes - total)) {
      if (err == EFBIG && total > 0)
        return refused(shownPath(path) + ": the files together are larger than " + kMaxInputText);
      pastedRolls failed = refused(shownPath(path) + ": ");
      failed.error = err;
      return failed;
    }
    total += bytes.size();
    const std::string problem = parseInto(bytes.data(), bytes.data() + bytes.size(), out.rolls);
    if (!problem.empty()) return refused(shownPath(path) + ": " + problem);
  }
  if (out.rolls.empty()) return refused("no results in the text");
  out.ok = true;
  return out;
}

pastedRolls readPasted(const char* text, size_t len) {
  if (len > kMaxInputBytes) return refused(std::string("the text is larger than ") + kMaxInputText);
  const std::string head(text, len < 8 ? len : 8);
  if (head.compare(0, 7, "file://") == 0 || head.compare(0, 1, "#") == 0 || head.compare(0, 4, "copy") == 0 ||
      head.compare(0, 3, "cut") == 0) {
    const std::vector<std::string> paths = fileUriPaths(std::string(text, len));
    if (!paths.empty()) return fromFiles(paths);
  }
  return parseHistoryText(text, len);
}
} // namespace

pastedRolls readPastedRolls(const char* text, size_t len) {
  try {
    return readPasted(text, len);
  } catch (const std::bad_alloc&) {
    return refused("not enough memory");
  }
}
