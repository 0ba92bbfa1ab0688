#pragma once
// The main window's geometry at scale 1, the one place every box is scaled
// from (the window tests read their click points from here too). Columns are
// counted from the right edge winW.
namespace layout {
constexpr int winW = 420, winH = 409;
constexpr int chartH = 200;                             // chart at 0, 0, W-170 wide
constexpr int arrowsX = 170, arrowW = 30;               // up 0..80, middle 80..120, down 120..200
constexpr int upH = 80, middleH = 40;                   // the down arrow takes the rest of the chart's height
constexpr int gridX = 130, cell = 30;                   // "0" on top, then 12 rows of three
constexpr int columnX = 40;                             // "del.", history column, "clear"
constexpr int columnTop = 15, columnH = 360, clearY = 375, smallH = 15;
constexpr int historyScrollbar = 8;                     // narrow, so two digits fit on a line
constexpr int footY = 390, footW = 65, footH = 19;      // Help at W-130, Tip at W-65
constexpr int panelY = 220, panelRight = 140, panelH = 189;
constexpr int columnText = 15, panelText = 17;          // the help views' text; labels are FLTK's normal size
} // namespace layout
