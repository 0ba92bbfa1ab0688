#include "session/panelHtml.h"

#include "engine/bets.h"

std::string panelText(const std::vector<int>& bets, size_t rolls, const std::string& inst) {
  std::string text = "<font face=Arial>" + std::to_string(bets.size()) + " Bets ";
  if (!bets.empty() && bets.size() <= 19) text += reduceBet(bets);
  text += "<br>Count: " + std::to_string(rolls) + "</font>" + "<p>" + inst;
  return text;
}

std::string plainBetText(const std::vector<int>& bets) {
  std::string text;
  bool inTag = false;
  for (char c : reduceBet(bets)) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {
// The help view breaks lines only at spaces, and a longer word (a file's
// path) widens the view instead: such a word may break after each '/' and at
// least every kWordChars characters. The view draws "<wbr>" as nothing.
constexpr size_t kWordChars = 12;

bool leads(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; } // starts a UTF-8 character

// `text` is plain text (a pasted token may hold '<' or '&').
std::string escaped(const std::string& text) {
  std::string html;
  for (size_t i = 0; i < text.size();) {
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    size_t chars = 0;
    for (size_t k = i; k < end; ++k) chars += leads(text[k]);
    const bool breakable = chars > kWordChars;
    size_t since = 0; // characters since the last break
    for (size_t k = i; k < end; ++k) {
      const char c = text[k];
      if (breakable && leads(c) && since == kWordChars) {
        html += "<wbr>";
        since = 0;
      }
      switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += c;
      }
      since += leads(c);
      if (breakable && c == '/' && k + 1 < end) {
        html += "<wbr>";
        since = 0;
      }
    }
    for (i = end; i < text.size() && text[i] == ' '; ++i) html += ' ';
  }
  return html;
}
} // namespace

std::string warningHtml(const std::string& text) {
  return "<font face=Arial color=red><b>" + escaped(text) + "</b></font><br>";
}

std::string noticeHtml(const std::string& text) { return "<font face=Arial>" + escaped(text) + "</font><br>"; }

std::string historyHtml(const std::vector<int>& rolls) {
  // The view lays its lines out in 16-bit X11 coordinates: past a few thousand
  // lines they wrap around and overlap, and rebuilding them all costs seconds.
  const size_t shown = rolls.size() < kShownRolls ? rolls.size() : kShownRolls;
  std::string html = "<b>";
  html.reserve(3 + shown * 32);
  for (auto it = rolls.rbegin(); it != rolls.rbegin() + static_cast<std::ptrdiff_t>(shown); ++it)
    html += "<font face=Arial>" + std::to_string(*it) + "</font><br>";
  return html;
}
