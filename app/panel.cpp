/*
 * Keeps the panel's text and its warning lines, and rebuilds the whole view from both after a
 * change to either.
 */
#include "app/panel.h"

#include <FL/Fl_Help_View.H>

#include <array>

#include "app/zuno.h"
#include "gui/panelHtml.h"

namespace {
std::string body;
std::array<std::string, static_cast<size_t>(panelWarning::count)> warnings;

void refresh() {
  if (!tabler) return; // not made yet during the start-up load
  std::string html;
  for (const std::string& w : warnings)
    if (!w.empty()) html += warningHtml(w);
  tabler->value((html + body).c_str());
}
} // namespace

void setPanel(const std::string& text) {
  body = text;
  refresh();
}

void setPanelWarning(panelWarning which, const std::string& text) {
  std::string& line = warnings[static_cast<size_t>(which)];
  // An unchanged line skips the rebuild, which would scroll the view back to its top.
  if (line == text) return;
  line = text;
  refresh();
}
