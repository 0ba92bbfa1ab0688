#pragma once
// File-system helpers (POSIX). Functions that can fail return 0 or an errno value.
#include <string>
#include <vector>

// True when something of that name exists (file, folder or other). An error
// other than "not found" counts as existing, so nothing is treated as absent
// (and overwritten) only because it could not be looked at.
bool fileExits(std::string path);

// The running executable's folder, without a trailing '/'; "" when unknown.
std::string programDir();

// Makes the running executable's folder the current directory; failures are ignored.
void AppSetWorkingDir();

// What a name leads to once symbolic links are followed.
struct pathInfo {
  enum kindOf { missing, regular, other } kind = missing; // other: folder, FIFO, device, dangling link...
  std::string resolved; // the regular file itself (links followed), else the name as given
  unsigned mode = 0;    // its permission bits
};
pathInfo inspectPath(const std::string& path);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

// True when files can be created in `dir` by this user.
bool folderWritable(const std::string& dir);

// Creates `dir` and its missing parents, mode 0700. 0 when it exists afterwards.
int makeFolders(const std::string& dir);

// The whole content of a regular file. Opened without blocking and without
// following a final symlink, so start-up never hangs on a FIFO and never reads
// a device: anything but a regular file gives EINVAL (ENOENT when missing). On a
// read error part way `out` keeps the bytes read before it.
int readRegularFile(const std::string& path, std::vector<unsigned char>& out);

// Replaces the regular file `path` (or creates it) with `bytes` so that a crash
// at any moment leaves either the old content or the new one, whole: a fresh
// temporary beside it (created exclusively, never through an existing name),
// given the replaced file's permission bits, fsynced, renamed over `path`, then
// the folder fsynced. On failure `path` is untouched.
int writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);

// Removes the temporaries writeFileAtomically leaves when it is killed midway
// (regular files named `path`.tmp or `path`.tmp.*); nothing else is touched.
void removeOwnTemporaries(const std::string& path);

// Gives the file `path` the first free name of `path`.suffix, `path`.suffix.1,
// .suffix.2, ... without ever replacing one. With `keep`, `path` keeps its name
// too (a second link to the same bytes, or a copy where links are refused).
// `asideName` receives the name used.
int setAside(const std::string& path, const std::string& suffix, bool keep, std::string* asideName = nullptr);

// An advisory lock held for the life of the process on `lockPath` (created when
// missing). `busy` means another process holds it.
struct instanceLock {
  enum stateOf { held, busy, unsupported } state = unsupported;
  int fd = -1;
};
instanceLock lockInstance(const std::string& lockPath);

// The note the holder of a lock leaves in its lock file for the others (its
// window, say). Writing needs the lock held; reading never blocks.
void writeLockNote(const instanceLock& lock, const std::string& note);
std::string readLockNote(const std::string& lockPath);

// A failure as a player reads it: "disk full", "folder is read-only"...
std::string failureText(int err);
