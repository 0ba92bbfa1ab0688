#pragma once
// One running program per results folder, and the note it leaves for a second start.
#include <string>

// An exclusive advisory lock (flock) on the folder that holds the lock file's
// name, held for the life of the process. Every player of that folder locks the
// same thing whatever lies in it, whoever made it and whatever its mode, so
// removing or replacing a file there frees nothing. `busy` means another
// process holds it; `none` that no lock could be had, `error` saying why.
struct instanceLock {
  enum stateOf { held, busy, none } state = none;
  int error = 0;
  int lockFd = -1;      // the folder, open while held
  std::string lockPath; // the name the note goes to
};
instanceLock lockInstance(const std::string& lockPath);

// The note the holder of a lock leaves for the others (its window, say),
// readable by every user: written whole at `lockPath`, or at `lockPath`.note
// when that name cannot take it (not a file, or another user's in a sticky
// folder). Writing needs the lock held; reading never blocks and gives the
// newer of the two.
void writeLockNote(const instanceLock& lock, const std::string& note);
std::string readLockNote(const std::string& lockPath);
