#include "state/instanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "state/filesystem.h"

instanceLock lockInstance(const std::string& lockPath) {
  instanceLock lock;
  if (lockPath.empty()) return lock; // nowhere to save: nothing to keep from others
  lock.lockPath = lockPath;
  // The folder, not a file in it: a file's mode and owner decide who may open
  // it, and a file can be removed or replaced under its holder. flock needs no
  // write access, so a folder opened read-only excludes as well.
  const std::string folder = folderOf(lockPath);
  const int fd = retried([&] { return sysCalls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (fd < 0) {
    lock.error = errno;
    return lock;
  }
  if (retried([&] { return sysCalls.flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
    const int err = errno;
    sysCalls.close(fd);
    if (err == EWOULDBLOCK) lock.state = instanceLock::busy;
    // A refusal of the call itself means this file system cannot lock (NFS
    // refuses an exclusive lock on a descriptor opened read-only, say).
    else lock.error = err == EBADF || err == EINVAL || err == EOPNOTSUPP ? ENOLCK : err;
    return lock;
  }
  lock.state = instanceLock::held;
  lock.lockFd = fd;
  return lock;
}

namespace {
// A name the note may go to: nothing there, or a regular file (a link, FIFO
// or folder at it is left alone).
bool noteMayGo(const std::string& path) {
  struct stat st;
  return retried([&] { return sysCalls.lstat(path.c_str(), &st); }) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
}

// A fresh file readable by every user renamed into place; where the folder
// refuses that (a sticky folder and another user's file), the file itself if it
// can be written.
bool putNote(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (!noteMayGo(path)) return false;
  if (replaceFile(path, bytes, 0644) == 0) return true;
  const int fd = retried([&] { return sysCalls.open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0); });
  if (fd < 0) return false;
  struct stat st;
  const bool ok = retried([&] { return sysCalls.fstat(fd, &st); }) == 0 && S_ISREG(st.st_mode) &&
                  retried([&] { return sysCalls.ftruncate(fd, 0); }) == 0 &&
                  retried([&] { return sysCalls.pwrite(fd, bytes.data(), bytes.size(), 0); }) ==
                      static_cast<ssize_t>(bytes.size());
  sysCalls.close(fd);
  return ok;
}

constexpr size_t kMaxNote = 4096;
} // namespace

void writeLockNote(const instanceLock& lock, const std::string& note) {
  if (lock.state != instanceLock::held) return;
  const std::vector<unsigned char> bytes(note.begin(), note.end());
  // Only a hint for a second start: a note nowhere is no failure.
  if (!putNote(lock.lockPath, bytes)) putNote(lock.lockPath + ".note", bytes);
}

std::string readLockNote(const std::string& lockPath) {
  std::vector<unsigned char> inFile, beside;
  fileId fileAt, besideAt;
  const bool file = readRegularFile(lockPath, inFile, &fileAt, kMaxNote) == 0;
  const bool other = readRegularFile(lockPath + ".note", beside, &besideAt, kMaxNote) == 0;
  const std::vector<unsigned char>& newer = other && (!file || besideAt.mtimeNs > fileAt.mtimeNs) ? beside : inFile;
  return std::string(newer.begin(), newer.end());
}
