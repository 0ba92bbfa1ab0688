#pragma once
// The window's own settings: the scale it is drawn at and where the player
// left it. The rules here are pure; the file is small, per user, and may be
// lost without losing anything but the window's place.
#include <cstddef>
#include <string>
#include <vector>

constexpr double kMinScale = 1, kMaxScale = 4;

// The nearest quarter within 1..4.
double roundScale(double scale);

// A scale written as a number ("1.5", "2"), rounded by roundScale; 0 for null,
// empty, or text that is not all one positive number.
double scaleFromText(const char* text);

// The desktop's scale: Xft.dpi / 96 when it is given, else GDK_SCALE, rounded
// by roundScale; 0 when neither says anything usable.
double desktopScale(const char* xftDpi, const char* gdkScale);

// The first of ZUNO_SCALE, the player's choice and the desktop's that is set
// (not 0), else 1.
double chooseScale(double fromEnvironment, double chosen, double desktop);

// A quarter up (direction > 0) or down, kept within 1..4.
double stepScale(double scale, int direction);

struct windowSettings {
  bool placed = false; // false: a first start, at 0, 0
  int x = 0, y = 0;    // the window's top-left corner on the screen
  double scale = 0;    // chosen by the player; 0 when never chosen (or reset)
  bool operator==(const windowSettings& o) const {
    return placed == o.placed && x == o.x && y == o.y && scale == o.scale;
  }
  bool operator!=(const windowSettings& o) const { return !(*this == o); }
};

// Reads the settings' text: lines "position X Y" and "scale S" (S a quarter
// in 1..4), each at most once, blank lines and "#" comments between. False,
// with `out` the defaults, for anything else.
bool parseWindowSettings(const std::string& text, windowSettings& out);

// The text that parseWindowSettings reads back as `settings`.
std::string formatWindowSettings(const windowSettings& settings);

// The settings file in the per-user state folder `userDir` ("" when none).
std::string windowSettingsPath(const std::string& userDir);

// The most bytes a settings file holds; a larger one is never read.
constexpr size_t kMaxWindowSettingsBytes = 4096;

// The settings kept at `path`: the defaults when it is missing, unreadable,
// not a regular file (a link is not followed), larger than
// kMaxWindowSettingsBytes or malformed.
windowSettings loadWindowSettings(const std::string& path);

// Replaces the file at `path` with `settings` the safe way (whole or not at
// all), as a file only its owner reads and writes, making its folder (0700)
// when missing. Only a plain file is replaced: with a link, a FIFO or a folder
// at that name nothing is written (EINVAL). 0 or an errno value.
int saveWindowSettings(const std::string& path, const windowSettings& settings);

struct screenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const screenRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Where `window` is shown so that it stays on a screen (a monitor may have
// gone): moved the least into the screen it overlaps most, or into the
// nearest one when it overlaps none; its top-left corner on the screen when
// it is larger. Unchanged when there is no screen.
screenRect pullInside(screenRect window, const std::vector<screenRect>& screens);

// The screen `window` overlaps most, or the nearest when it overlaps none, as
// pullInside picks it. REQUIRES: screens is not empty.
size_t screenOf(const screenRect& window, const std::vector<screenRect>& screens);

// The scale to draw at: the largest quarter, not above `wanted`, at which a
// window of `designW` x `designH` at 1 (each rounded to the pixel), with
// `frameW` x `frameH` of frame around it, fits `area`; 1 when none does.
double fitScale(double wanted, int designW, int designH, int frameW, int frameH, const screenRect& area);
