#include "state/stateFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "state/filesystem.h"
#include "state/lastSave.h"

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

statePlace chooseStatePlace(const std::string& programDir, const std::string& userDir, runFrom from) {
  statePlace place;
  const std::string beside = (programDir.empty() ? "." : programDir) + "/zuno.val";
  // An installed program's folder is the system's: writable for root, but a
  // file left there would outlive the package and be read by every player. It
  // is never looked at, as if the name held something that is not a file.
  const pathInfo b = from == runFrom::ownFolder ? inspectPath(beside) : pathInfo{pathInfo::other, beside, 0};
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
  // saving to something that is not a file fails. A name that cannot be
  // looked at may hide results: it counts as unreadable.
  int err = info.kind == pathInfo::other ? info.error : 0;
  std::vector<unsigned char> bytes;
  bool skipped = false;
  if (info.kind == pathInfo::regular) {
    fileId read;
    err = readRegularFile(info.resolved, bytes, &read);
    skipped = decodeRolls(bytes, rolls);
    if (!err && samePlace) known_ = read;
  }
  if (!samePlace) return err; // the file read is never written: nothing to keep aside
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

stateStore::outsideChange stateStore::noticeChange(const historyEdit& edit) {
  unsaved_ = composeEdits(unsaved_, edit);
  outsideChange change;
  if (place_.saveTo.empty() || identify(place_.saveTo) == known_) return change;
  const pathInfo info = inspectPath(place_.saveTo);
  if (info.kind == pathInfo::missing || (info.kind == pathInfo::other && info.error == 0)) return change;
  // Another program changed the file: its history is the one the player's
  // edits go on top of.
  if (readSaved(place_.saveTo, change.rolls, true) == 0) {
    applyEdit(change.rolls, unsaved_);
    change.reread = true;
  } else {
    change.rolls.clear();
    changed_ = true;
  }
  return change;
}

setAsideResult stateStore::keepOldFile() {
  setAsideResult result;
  if (pending_ == aside::none) return result;
  result.unreadable = pending_ == aside::unreadable;
  result.changed = changed_;
  result.readError = unreadable_;
  const pathInfo info = inspectPath(place_.saveTo);
  int err = info.kind == pathInfo::missing ? ENOENT : info.error;
  std::string asideName;
  // A second name where it can: the file's own name then stays until the
  // write replaces it, so a link to it never dangles. Bytes that cannot be
  // read cannot be copied: they are moved instead.
  if (!err)
    err = setAside(info.resolved, result.unreadable ? "unreadable" : "bad",
                   result.unreadable ? asideBy::linkOrMove : asideBy::linkOrCopy, &asideName);
  // Only the folder's sync failed: the write that follows syncs that folder again.
  if (!asideName.empty()) err = 0;
  if (err && err != ENOENT) { // ENOENT: gone meanwhile, nothing left to keep
    result.kind = setAsideResult::notKept;
    result.error = err;
    return result;
  }
  pending_ = aside::none;
  changed_ = false;
  if (!err) {
    result.kind = setAsideResult::kept;
    result.keptAs = baseName(asideName);
    replacesUnreadable_ = result.unreadable;
  }
  return result;
}

int stateStore::write(const std::vector<int>& rolls) {
  if (place_.saveTo.empty()) return place_.error ? place_.error : ENOENT;
  fileId written;
  const std::vector<unsigned char> bytes = encodeRolls(rolls);
  if (lastSave_) lastSave_->expect(place_.saveTo, bytes, known_);
  // The permission bits of a file kept aside unread are not the new one's.
  const int err = writeFileAtomically(place_.saveTo, bytes, &written, !replacesUnreadable_);
  if (lastSave_) lastSave_->saved(written.exists || !err);
  if (written.exists || !err) replacesUnreadable_ = false;
  if (!err) {
    known_ = written; // unknown (its fstat failed) only means the next save reads it again
    unsaved_ = undurable_ = {};
    return 0;
  }
  if (written.exists) {
    // In place, though perhaps not durable yet (the folder's sync failed): the
    // file is ours, not another program's change to read again, and holds
    // the edits, which a reload must not apply twice.
    known_ = written;
    undurable_ = composeEdits(undurable_, unsaved_);
    unsaved_ = {};
  }
  return err;
}
