#include "state/historyText.h"

#include <array>
#include <cstdint>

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

// The token as the player can read it in one line of the panel.
std::string shown(const unsigned char* begin, const unsigned char* end) {
  constexpr size_t kMax = 16;
  std::string s;
  for (const unsigned char* p = begin; p != end; ++p) {
    // Cut only before the first byte of a UTF-8 sequence.
    if (s.size() >= kMax && (*p & 0xC0) != 0x80) return s + "...";
    s += *p < 0x20 || *p == 0x7F ? '?' : static_cast<char>(*p);
  }
  return s;
}

} // namespace

pastedRolls parseHistoryText(const char* text, size_t len) {
  pastedRolls out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = p + len;
  if (len >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
  out.rolls.reserve(len / 2 + 1);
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
      out.problem = "\"" + shown(start, p) + "\" (item " + std::to_string(out.rolls.size() + 1) + ", line " +
                    std::to_string(line) + ") is not a result 0..36";
      out.rolls.clear();
      return out;
    }
    out.rolls.push_back(value);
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
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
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

pastedRolls readPastedRolls(const char* text, size_t len) {
  std::string fromFiles;
  const std::string head(text, len < 8 ? len : 8);
  if (head.compare(0, 7, "file://") == 0 || head.compare(0, 1, "#") == 0) {
    for (const std::string& path : fileUriPaths(std::string(text, len))) {
      std::vector<unsigned char> bytes;
      if (const int err = readRegularFile(path, bytes)) {
        pastedRolls failed;
        failed.problem = path + ": " + failureText(err);
        return failed;
      }
      fromFiles.append(bytes.begin(), bytes.end());
      fromFiles += '\n';
    }
    if (!fromFiles.empty()) return parseHistoryText(fromFiles.data(), fromFiles.size());
  }
  return parseHistoryText(text, len);
}
