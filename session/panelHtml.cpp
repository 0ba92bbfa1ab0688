#include "session/panelHtml.h"

#include "engine/bets.h"

std::string panelText(const std::vector<int>& bets, size_t rolls, const std::string& inst) {
  std::string text = "<font face=Arial>" + std::to_string(bets.size()) + " Bets ";
  if (!bets.empty() && bets.size() <= 19) text += reduceBet(bets);
  text += "<br>Count: " + std::to_string(rolls) + "</font>" + "<p>" + inst;
  return text;
}

namespace {
// `text` is plain text (a pasted token may hold '<' or '&').
std::string escaped(const std::string& text) {
  std::string html;
  for (char c : text) {
    switch (c) {
    case '&': html += "&amp;"; break;
    case '<': html += "&lt;"; break;
    case '>': html += "&gt;"; break;
    case '"': html += "&quot;"; break;
    default: html += c;
    }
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
