#pragma once
// Every text the status panel and the history column show, as the help view's
// HTML. Plain string work, with no widget in sight.
#include <cstddef>
#include <string>
#include <vector>

// The status panel: bet count, the layout text for 1 to 19 bets, result count, `inst`.
std::string panelText(const std::vector<int>& bets, size_t rolls, const std::string& inst);

// The bets as the panel writes them (pairs that touch on the layout as a-b,
// then lone numbers), as plain text: "0-3 5 17-20".
std::string plainBetText(const std::vector<int>& bets);

// A line above the panel's text, red and bold, such as "Not saved: disk full".
// `text` is plain text (a pasted token may hold '<' or '&').
std::string warningHtml(const std::string& text);

// A line above the panel's text in the ordinary colour, such as "Pasted: 19 results".
std::string noticeHtml(const std::string& text);

// The history column: bold, newest roll first, one per line, at most the newest
// `kShownRolls` (the file keeps them all).
constexpr size_t kShownRolls = 1000;
std::string historyHtml(const std::vector<int>& rolls);
