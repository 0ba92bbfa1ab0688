// Zuno 14.3: start-up. The program is a session (its rules, no toolkit) shown
// in one window (mainWindow.h).
#include <FL/Fl.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "app/commandLine.h"
#include "app/installation.h"
#include "app/mainWindow.h"
#include "gui/display.h"
#include "gui/programEnd.h"
#include "gui/scale.h"
#include "gui/win.h"
#include "session/session.h"
#include "state/clearedFile.h"
#include "state/filesystem.h"
#include "state/instanceLock.h"
#include "state/lastSave.h"
#include "state/windowSettings.h"

namespace {

// A second start on the same results: brings the running window to the front
// and leaves without touching any file. The running program notes its window in
// the lock file once it is shown, so a start at the same moment waits a little.
int handOver(const std::string& lockPath) {
  for (int i = 0; i < 8; ++i) {
    const unsigned long id = std::strtoul(readLockNote(lockPath).c_str(), nullptr, 10);
    if (id != 0) {
      AppActivateWindow(id);
      break;
    }
    usleep(100 * 1000);
  }
  return 0;
}

// Temporaries of saves that were cut short, when their process is gone.
void removeLeftovers(const statePlace& place, const std::string& lockPath) {
  if (place.saveTo.empty()) return;
  for (const std::string& path : {place.saveTo, lockPath, lockPath + ".note", clearedPathFor(place.saveTo)})
    removeOwnTemporaries(path);
}

} // namespace

int main(int argc, char** argv) {
  const commandLineAction todo = readCommandLine(argc, argv);
  if (todo.what != commandLineAction::run) {
    std::fputs(todo.text.c_str(), todo.what == commandLineAction::show ? stdout : stderr);
    return todo.exitCode;
  }
  if (!AppOpenDisplay()) {
    std::fputs(noDisplayMessage(std::getenv("DISPLAY")).c_str(), stderr);
    return 1;
  }
  AppSetWorkingDir();
  const std::string ownDir = programDir();
  const statePlace place =
      chooseStatePlace(ownDir, userStateDir(), programRunsFrom(ownDir, ZUNO_INSTALL_DIR, ZUNO_PACKAGED));
  const std::string lockPath = lockPathFor(place);
  static const instanceLock lock = lockInstance(lockPath); // held until the process ends
  if (lock.state == instanceLock::busy) return handOver(lockPath);
  removeLeftovers(place, lockPath);
  const std::string settingsPath = windowSettingsPath(userStateDir());
  if (!settingsPath.empty()) removeOwnTemporaries(settingsPath);

  static zunoSession session(place, clearedPathFor(place.saveTo));
  static lastSave lastCopy; // for an end that the event loop cannot make
  session.keepLastSaveIn(&lastCopy);
  if (lock.state == instanceLock::none && lock.error) session.notLockedBecause(lock.error);
  session.loadHistory();

  AppFitGlToLimits();
  Fl::scheme("gtk+");
  static zunoWindow window(session);
  window.keepSettingsIn(settingsPath, scaleFromText(std::getenv("ZUNO_SCALE")),
                        desktopScale(AppXftDpi().c_str(), std::getenv("GDK_SCALE")));
  // Whatever ends the program from now on, what can be saved is.
  AppOnEnd([] { window.finishBeforeExit(); }, [] { return lastCopy.writeNow() != lastSave::busy; });
  window.open();
  writeLockNote(lock, std::to_string(AppWindowId(&window)));
  return Fl::run();
}
