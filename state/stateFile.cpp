#include "state/stateFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "state/filesystem.h"

bool decodeRolls(const std::vector<unsigned char>& bytes, std::vector<int>& rolls) {
  size_t n = rolls.size();
  rolls.resize(n + bytes.size());
  for (unsigned char b : bytes) {
    rolls[n] = static_cast<signed char>(b);
    n += b <= 36; // 0..36 only; anything else is written over by the next byte
  }
  const bool skipped = n != rolls.size();
  rolls.resize(n);
  return skipped;
}

std::vector<unsigned char> encodeRolls(const std::vector<int>& rolls) {
  std::vector<unsigned char> bytes(rolls.size());
  for (size_t i = 0; i < rolls.size(); ++i) bytes[i] = static_cast<unsigned char>(rolls[i] & 0xFF);
  return bytes;
}

statePlace chooseStatePlace(const std::string& programDir, const std::string& userDir) {
  statePlace place;
  const std::string beside = (programDir.empty() ? "." : programDir) + "/zuno.val";
  const pathInfo b = inspectPath(beside);
  const std::string user = userDir + "/zuno.val";
  if (b.kind != pathInfo::other && folderWritable(folderOf(b.resolved))) {
    // A copy of the program with no results beside it finds the player's own.
    const bool userFile = !userDir.empty() && inspectPath(user).kind == pathInfo::regular;
    place.loadFrom = place.saveTo = b.kind == pathInfo::missing && userFile ? user : beside;
    return place;
  }
  // The program's folder cannot keep results (installed, read-only, or the
  // name is taken by something that is not a file): the user's own folder can.
  const std::string readable = b.kind == pathInfo::regular ? beside : "";
  if (int err = userDir.empty() ? ENOENT : makeFolders(userDir)) {
    place.loadFrom = readable;
    place.error = err;
    return place;
  }
  const pathInfo u = inspectPath(user);
  if (u.kind == pathInfo::other) {
    place.loadFrom = readable;
    place.error = u.error ? u.error : EINVAL; // a folder at mode 000 is a matter of permission
    return place;
  }
  place.saveTo = user;
  place.loadFrom = u.kind == pathInfo::missing && !readable.empty() ? readable : user;
  return place;
}

std::string userStateDir() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/zuno";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  return home.empty() ? "" : home + "/.local/state/zuno";
}

std::string lockPathFor(const statePlace& place) {
  if (place.saveTo.empty()) return "";
  return inspectPath(place.saveTo).resolved + ".lock";
}

int stateStore::readSaved(const std::string& path, std::vector<int>& rolls, bool samePlace) {
  pending_ = aside::none;
  known_ = identify(place_.saveTo);
  const pathInfo info = inspectPath(path);
  // Missing, or not a file (a folder, a FIFO): never read, never set aside;
  // saving to something that is not a file fails.
  if (info.kind != pathInfo::regular) return 0;
  std::vector<unsigned char> bytes;
  fileId read;
  const int err = readRegularFile(info.resolved, bytes, &read);
  const bool skipped = decodeRolls(bytes, rolls);
  if (!samePlace) return err; // the file read is never written: nothing to keep aside
  if (!err) known_ = read;
  unreadable_ = err;
  if (err)
    pending_ = aside::unreadable;
  else if (skipped)
    pending_ = aside::oddBytes;
  return err;
}

bool stateStore::load(std::vector<int>& rolls) {
  if (place_.loadFrom.empty()) return true;
  changed_ = false;
  const bool samePlace = place_.loadFrom == place_.saveTo;
  const pathInfo::kindOf kind = inspectPath(place_.loadFrom).kind;
  readSaved(place_.loadFrom, rolls, samePlace);
  // A missing file is made, as on a first start; one that already holds
  // exactly the rolls is left alone.
  return kind != pathInfo::regular || !samePlace || pending_ != aside::none;
}

bool stateStore::fail(const std::string& reason) {
  problem_ = reason;
  return false;
}

bool stateStore::save(std::vector<int>& rolls, const historyEdit& edit) {
  unsaved_ = composeEdits(unsaved_, edit);
  reloaded_ = false;
  notice_.clear();
  if (place_.saveTo.empty()) return fail(failureText(place_.error));
  // Another program changed the file: its history is the one the player's
  // edits go on top of. A file that is gone, or replaced by something that is
  // not a file, holds no history: the one in memory is then the only copy. So
  // does one that cannot be read: it is set aside below, never taken as empty.
  if (identify(place_.saveTo) != known_ && inspectPath(place_.saveTo).kind == pathInfo::regular) {
    std::vector<int> theirs;
    if (readSaved(place_.saveTo, theirs, true) == 0) {
      applyEdit(theirs, unsaved_);
      reloaded_ = theirs != rolls;
      rolls.swap(theirs);
    } else {
      changed_ = true;
    }
  }
  // Retried before every save: the file is never replaced while its original
  // bytes are not kept somewhere.
  if (pending_ != aside::none) {
    const std::string file = inspectPath(place_.saveTo).resolved;
    const bool unreadable = pending_ == aside::unreadable;
    std::string asideName;
    const int err = setAside(file, unreadable ? "unreadable" : "bad", !unreadable, &asideName);
    if (err && err != ENOENT) // ENOENT: gone meanwhile, nothing left to keep
      return fail((unreadable ? "old file stuck, " : "old file not kept, ") + failureText(err));
    pending_ = aside::none;
    if (!err) {
      const std::string kept = asideName.substr(asideName.rfind('/') + 1);
      if (!unreadable)
        notice_ = "Set aside: the results file held bytes that are not results; they are kept in " + kept;
      else
        notice_ = std::string(changed_ ? "Not reloaded: the changed results file cannot be read ("
                                       : "Set aside: the results file cannot be read (") +
                  failureText(unreadable_) + "); it is kept as " + kept;
    }
    changed_ = false;
  }
  fileId written;
  if (int err = writeFileAtomically(place_.saveTo, encodeRolls(rolls), &written)) return fail(failureText(err));
  known_ = written;
  unsaved_ = {};
  problem_.clear();
  return true;
}

bool stateStore::saveOrNothing(std::vector<int>& rolls, const historyEdit& edit) {
  // The copy is small while saves work: what is not saved yet is empty then.
  stateStore before = *this;
  try {
    return save(rolls, edit);
  } catch (const std::bad_alloc&) {
    // The file is replaced last (only its folder's name, a few bytes, is
    // allocated after it): it is still the one `before` knows.
    *this = std::move(before);
    throw;
  }
}

std::string stateStore::unsavedText() const {
  const size_t n = unsaved_.append.size();
  const std::string why = problem_.empty() ? "" : ": " + problem_;
  if (n == 0) return "A deletion is not saved" + why + ". The file keeps the results deleted.";
  return std::to_string(n) + (n == 1 ? " result is" : " results are") + " not saved" + why +
         ". " + (n == 1 ? "It is" : "They are") + " lost if you quit now.";
}
