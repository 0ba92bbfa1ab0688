// The main window's scale and place, and the small file that keeps them.
#include <FL/Fl.H>

#include <string>

#include "app/mainWindow.h"
#include "gui/scale.h"

// How long the window stays put before a move is written down: a drag is
// many moves, and only where it ends matters.
constexpr double kMoveSettles = 2.0;

void zunoWindow::keepSettingsIn(std::string path, double fromEnvironment, double desktop) {
  settingsPath_ = std::move(path);
  saved_ = loadWindowSettings(settingsPath_);
  environmentScale_ = fromEnvironment;
  desktopScale_ = desktop;
  chosenScale_ = saved_.scale;
  if (saved_.placed) position(saved_.x, saved_.y);
  applyScale(chooseScale(environmentScale_, chosenScale_, desktopScale_));
}

void zunoWindow::rescale(int direction) {
  if (direction == 0) {
    chosenScale_ = 0;
    applyScale(chooseScale(environmentScale_, 0, desktopScale_));
  } else {
    const double before = guiScale(), next = stepScale(before, direction);
    // No room on the screen for more: the window stays, and so does the
    // choice on record (a larger screen may show it).
    if (applyScale(next) <= before && direction > 0) return;
    chosenScale_ = next;
  }
  saveSettings();
}

void zunoWindow::saveSettings() {
  Fl::remove_timeout(moveSettled, this);
  const windowSettings now{true, x(), y(), chosenScale_};
  if (now == saved_ || settingsPath_.empty()) return;
  // A failure costs only the window's place: nothing to tell the player.
  if (saveWindowSettings(settingsPath_, now) == 0) saved_ = now;
}

void zunoWindow::moveSettled(void* window) { static_cast<zunoWindow*>(window)->saveSettings(); }

void zunoWindow::resize(int X, int Y, int W, int H) {
  const bool moved = X != x() || Y != y();
  Fl_Double_Window::resize(X, Y, W, H);
  if (moved && shown()) {
    Fl::remove_timeout(moveSettled, this);
    Fl::add_timeout(kMoveSettles, moveSettled, this);
  }
}
