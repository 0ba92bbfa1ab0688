/*
 * Converts the roll history to and from the bytes of its file, and to HTML for display. Loading
 * decodes what was read and appends it, and copies the raw bytes aside if some were not rolls;
 * saving encodes the history and replaces the file.
 */
#include "app/stateFile.h"

#include "platform/filesystem.h"

DecodedRolls decodeRolls(const std::vector<unsigned char>& bytes) {
  DecodedRolls out;
  out.rolls.reserve(bytes.size());
  for (unsigned char b : bytes) {
    // A byte of 200 becomes -56 here and is dropped as invalid.
    int v = static_cast<signed char>(b);
    if (v >= 0 && v <= 36)
      out.rolls.push_back(v);
    else
      out.hadInvalid = true;
  }
  return out;
}

std::vector<unsigned char> encodeRolls(const std::vector<int>& rolls) {
  std::vector<unsigned char> bytes;
  bytes.reserve(rolls.size());
  for (int r : rolls) bytes.push_back(static_cast<unsigned char>(r & 0xFF));
  return bytes;
}

std::string historyHtml(const std::vector<int>& rolls) {
  std::string html = "<b>";
  for (auto it = rolls.rbegin(); it != rolls.rend(); ++it)
    html += "<font face=Arial>" + std::to_string(*it) + "</font><br>";
  return html;
}

// Tries .bad, then .bad.1 up to .bad.999, and gives up when all are taken, so no earlier copy is
// overwritten.
static bool keepAside(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::string aside = path + ".bad";
  for (int i = 1; fileExits(aside); ++i) {
    if (i > 999) return false;
    aside = path + ".bad." + std::to_string(i);
  }
  return writeFileAtomically(aside, bytes);
}

bool loadStateFile(const std::string& path, std::vector<int>& rolls) {
  std::vector<unsigned char> bytes;
  const bool whole = readFileBytes(path, bytes);
  DecodedRolls decoded = decodeRolls(bytes);
  rolls.insert(rolls.end(), decoded.rolls.begin(), decoded.rolls.end());
  // Rolls from a partial read have been appended by now, but the incomplete bytes are not kept
  // aside.
  if (!whole) return false;
  return !decoded.hadInvalid || keepAside(path, bytes);
}

bool saveStateFile(const std::string& path, const std::vector<int>& rolls) {
  return writeFileAtomically(path, encodeRolls(rolls));
}
