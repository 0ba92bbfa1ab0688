// Writes the main window's layout at scale 1 as shell variables for the window
// tests (lib.sh sources them), from the header the window is placed by, so
// that a test clicks where the program put the control.
#include <cstdio>

#include "app/layout.h"

int main() {
  using namespace layout;
  const int W = winW;
  auto at = [](const char* name, int x, int y) { std::printf("%s=\"%d %d\"\n", name, x, y); };
  std::printf("# The window's layout at scale 1, from app/layout.h (made by windowLayout).\n");
  std::printf("WIN_W=%d WIN_H=%d\n", winW, winH);
  // Result n > 0 lies in row (n - 1) / 3, column (n - 1) %% 3, under the one of 0.
  std::printf("GRID_X=%d CELL=%d\n", W - gridX, cell);
  std::printf("CHART_BOX=%dx%d+0+0\n", W - arrowsX + arrowW, chartH); // the chart and the arrows' labels
  std::printf("PANEL_BOX=%dx%d+0+%d\n", W - panelRight, panelH, panelY);
  std::printf("PANEL_TOP=%dx22+0+%d\n", W - panelRight, panelY); // its first line
  at("UP_AT", W - arrowsX + arrowW / 2, upH / 2);
  at("MIDDLE_AT", W - arrowsX + arrowW / 2, upH + middleH / 2);
  at("DOWN_AT", W - arrowsX + arrowW / 2, (upH + middleH + chartH) / 2);
  at("DEL_AT", W - columnX / 2, smallH / 2);
  at("CLEAR_AT", W - columnX / 2, clearY + smallH / 2);
  at("HELP_AT", W - gridX + footW / 2, footY + footH / 2);
  at("TIP_AT", W - footW + footW / 2, footY + footH / 2);
  at("PANEL_AT", (W - panelRight) / 2, panelY + panelH / 2);
  at("COLUMN_AT", W - columnX / 2, columnTop + columnH / 2);
  return 0;
}
