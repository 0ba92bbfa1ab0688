/*
 * Turns the window's scale and place into values that can be drawn with and stored, and reads and
 * writes them as a small text file. Scales from each source pass through roundScale, so the rest
 * can count on exact quarters within 1..4, with 0 standing for "not given" until chooseScale
 * settles it. Loading goes from bytes through parseWindowSettings, which gives either a full
 * result or the defaults. The placing functions pick a screen by overlap, then distance, and shift
 * the window into it.
 */
#include "state/windowSettings.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "state/filesystem.h"

namespace {

// The whole text as one finite number, or NaN.
double wholeNumber(const char* text) {
  if (text == nullptr || *text == '\0') return NAN;
  char* end = nullptr;
  // strtod sets errno when a number is out of range but does not reset it, so an older error would
  // otherwise reject a good number.
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return NAN;
  return v;
}

// A screen coordinate: far beyond any screen is not a place the player left it.
bool readCoordinate(const std::string& word, int& out) {
  // Seven characters at most keep the value well inside an int, so the cast below loses nothing.
  if (word.empty() || word.size() > 7) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}

// How far [a, a + len) moves to lie within [lo, lo + room); to lo when it is longer.
int shiftInto(int a, int len, int lo, int room) {
  // A window as long as the room also goes to lo, so its top-left corner stays in view. Otherwise
  // a = 1900, len = 420 in 0..1920 gives 1920 - 420 - 1900 = -400, which moves it to 1500.
  if (len >= room || a < lo) return lo - a;
  if (a + len > lo + room) return lo + room - len - a;
  return 0;
}

long long overlap(const screenRect& a, const screenRect& b) {
  const long long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const long long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  // Both sides are checked because two negative ones, from rectangles apart in both directions,
  // would multiply to a positive area.
  return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between the two rectangles (0 when they touch or overlap).
long long gap(const screenRect& a, const screenRect& b) {
  // Each axis counts 0 where the spans meet, so the distance is straight across for rectangles
  // side by side and from corner to corner otherwise.
  const long long dx = std::max({0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
  const long long dy = std::max({0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
  return dx * dx + dy * dy;
}

} // namespace

double roundScale(double scale) {
  // Written as a negation because every comparison with NaN is false.
  if (!(scale >= kMinScale)) return kMinScale; // NaN too
  if (scale >= kMaxScale) return kMaxScale;
  // Halves go up: 1.125 gives floor(4.5 + 0.5) / 4 = 1.25, while 1.1 gives floor(4.9) / 4 = 1.
  return std::floor(scale * 4 + 0.5) / 4;
}

double scaleFromText(const char* text) {
  const double v = wholeNumber(text);
  // NaN fails the comparison and becomes 0, "not given"; a small positive number such as 0.5 is
  // raised to 1.
  return v > 0 ? roundScale(v) : 0;
}

double desktopScale(const char* xftDpi, const char* gdkScale) {
  const double dpi = wholeNumber(xftDpi);
  // 120 dpi gives 1.25. NaN, zero and negative values fall through to the second source.
  if (dpi > 0) return roundScale(dpi / 96);
  return scaleFromText(gdkScale);
}

double chooseScale(double fromEnvironment, double chosen, double desktop) {
  for (double s : {fromEnvironment, chosen, desktop})
    if (s > 0) return roundScale(s);
  return 1;
}

double stepScale(double scale, int direction) {
  // Rounding first makes the step start from a quarter: 1.3 counts as 1.25 and goes up to 1.5. The
  // outer call holds the result within the limits.
  return roundScale(roundScale(scale) + (direction > 0 ? 0.25 : -0.25));
}

bool parseWindowSettings(const std::string& text, windowSettings& out) {
  out = windowSettings{};
  // Lines are gathered here and copied to `out` only at the end, so a bad later line cannot leave
  // half the settings behind.
  windowSettings read;
  bool scaleSeen = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key, a, b, extra;
    words >> key;
    if (key.empty() || key[0] == '#') continue;
    words >> a >> b >> extra;
    if (!extra.empty()) return false;
    // A second position line fails this test and ends in the last branch, which rejects the text;
    // scaleSeen does the same for a second scale.
    if (key == "position" && !read.placed) {
      if (b.empty() || !readCoordinate(a, read.x) || !readCoordinate(b, read.y)) return false;
      read.placed = true;
    } else if (key == "scale" && !scaleSeen && b.empty()) {
      const double s = wholeNumber(a.c_str());
      // The scale must already be a quarter: 1.3 is refused, not rounded. The negated range also
      // catches NaN from a missing or malformed number.
      if (!(s >= kMinScale && s <= kMaxScale) || roundScale(s) != s) return false;
      read.scale = s;
      scaleSeen = true;
    } else {
      return false;
    }
  }
  out = read;
  return true;
}

std::string formatWindowSettings(const windowSettings& settings) {
  std::ostringstream text;
  text << "# Zuno's window: where it was left, and the scale chosen with Ctrl+plus and Ctrl+minus.\n";
  if (settings.placed) text << "position " << settings.x << ' ' << settings.y << '\n';
  if (settings.scale > 0) text << "scale " << settings.scale << '\n';
  return text.str();
}

std::string windowSettingsPath(const std::string& userDir) {
  return userDir.empty() ? "" : userDir + "/window";
}

windowSettings loadWindowSettings(const std::string& path) {
  windowSettings settings;
  std::vector<unsigned char> bytes;
  if (path.empty() || readRegularFile(path, bytes, nullptr, kMaxWindowSettingsBytes) != 0) return settings;
  // The result can be ignored, as a failed parse leaves the defaults in settings.
  parseWindowSettings(std::string(bytes.begin(), bytes.end()), settings);
  return settings;
}

int saveWindowSettings(const std::string& path, const windowSettings& settings) {
  if (path.empty()) return ENOENT;
  if (int err = makeFolders(folderOf(path))) return err;
  const std::string text = formatWindowSettings(settings);
  // 0600 whatever the old file's mode: one saved at 000 would never be read back.
  return replaceOwnFile(path, std::vector<unsigned char>(text.begin(), text.end()), 0600);
}

size_t screenOf(const screenRect& window, const std::vector<screenRect>& screens) {
  size_t best = 0;
  for (size_t i = 0; i < screens.size(); ++i) {
    const long long o = overlap(window, screens[i]), bestO = overlap(window, screens[best]);
    // Distance decides only while neither screen overlaps the window; in a tie the earlier screen
    // stays.
    if (o > bestO || (o == bestO && bestO == 0 && gap(window, screens[i]) < gap(window, screens[best]))) best = i;
  }
  return best;
}

double fitScale(double wanted, int designW, int designH, int frameW, int frameH, const screenRect& area) {
  // Quarters are exact in a double, so the steps reach 1 without drift. For 420 x 409 with no
  // frame in 800 x 700, 2 is too wide (840), 1.75 too tall (716), and 1.5 fits (630 x 614).
  for (double s = roundScale(wanted); s > kMinScale; s -= 0.25)
    if (std::lround(designW * s) + frameW <= area.w && std::lround(designH * s) + frameH <= area.h) return s;
  return kMinScale;
}

screenRect pullInside(screenRect window, const std::vector<screenRect>& screens) {
  if (screens.empty()) return window;
  const screenRect* best = &screens[screenOf(window, screens)];
  window.x += shiftInto(window.x, window.w, best->x, best->w);
  window.y += shiftInto(window.y, window.h, best->y, best->h);
  return window;
}
