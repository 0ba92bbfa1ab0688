#pragma once
// File-system helpers (POSIX). Functions that can fail return 0 or an errno value.
#include <dirent.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

struct stat;

// Every system call this layer makes on files, folders and locks goes through
// this table, so that a test can fail any one of them, the k-th call of a kind
// with any errno, from inside the process. The real calls by default; a test
// that replaces entries puts realSystemCalls back when done. Not for threads:
// only the GUI thread touches files.
struct systemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  ssize_t (*pwrite)(int fd, const void* buf, size_t n, off_t at);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*ftruncate)(int fd, off_t size);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*access)(const char* path, int how);
  char* (*realpath)(const char* path, char* resolved);
  ssize_t (*readlink)(const char* path, char* buf, size_t n);
  int (*rename)(const char* from, const char* to);
  int (*renameNoReplace)(const char* from, const char* to); // renameat2 with RENAME_NOREPLACE
  int (*link)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
  int (*chdir)(const char* path);
  int (*flock)(int fd, int how);
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  int (*kill)(pid_t pid, int sig);
  int (*rmdir)(const char* path);
};
extern const systemCalls realSystemCalls;
extern systemCalls sysCalls;

// Runs `call` again while it fails with EINTR: a signal cut it short before it
// did anything. Not for close, whose descriptor is gone even then.
template <class F> auto retried(F call) {
  for (;;) {
    const auto r = call();
    if (!(r == -1 && errno == EINTR)) return r;
  }
}

// Writes all `n` bytes at `p` to `fd` through sysCalls, on after short writes
// and interruptions; 0, or the errno of the failure (EIO for a write of
// nothing). Async-signal-safe: the last save from a signal handler uses it.
int writeAll(int fd, const unsigned char* p, size_t n);

// The most bytes any one input may hold: a results file, a cleared file, a
// paste, a dropped file, or the files of one drop together. Far above a decade
// of spins, and small enough to read whole.
constexpr size_t kMaxInputBytes = 100 * 1000 * 1000;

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
  int error = 0;        // other: why it could not be looked at (0 for a dangling or looping link)
};
pathInfo inspectPath(const std::string& path);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);
// The name part of a path: what follows its last '/'.
std::string baseName(const std::string& path);

// True when `path` leads to a folder (links followed).
bool isFolder(const std::string& path);

// True when files can be created in `dir` by this user.
bool folderWritable(const std::string& dir);

// Creates `dir` and its missing parents, mode 0700. 0 when it exists
// afterwards; on failure the folders it made are removed again.
int makeFolders(const std::string& dir);

// Which file a name leads to, and the version of its content: another
// program's change shows as a new inode (a file replaced) or a new size or
// modification time (a file written in place).
struct fileId {
  bool exists = false;
  unsigned long long dev = 0, ino = 0;
  long long size = 0, mtimeNs = 0;
  bool operator==(const fileId& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
  }
  bool operator!=(const fileId& o) const { return !(*this == o); }
};
// The identity of the file `st` describes.
fileId idOfStat(const struct stat& st);
// The identity of what `path` leads to (links followed); `exists` is false
// when nothing is there.
fileId identify(const std::string& path);

// The whole content of a regular file. Its type and size are checked before it
// is opened, and it is opened without blocking and without following a final
// symlink, so start-up never hangs on a FIFO and never reads a device: anything
// but a regular file gives EINVAL (ENOENT when missing), more than `limit`
// bytes EFBIG (also for a file that grows past it while read). On a read error
// part way `out` keeps the bytes read before it. With `id`, it receives the
// identity of the file read.
int readRegularFile(const std::string& path, std::vector<unsigned char>& out, fileId* id = nullptr,
                    size_t limit = kMaxInputBytes);

// As readRegularFile, but a symbolic link leads to its file: for a file the
// player names (drops one), unlike the program's own files.
int readLinkedFile(const std::string& path, std::vector<unsigned char>& out, size_t limit = kMaxInputBytes);

// The one safe write: puts a new regular file of `bytes` and permission bits
// `mode` at the name `path` itself (whatever was there, a link included, is
// replaced, never followed or written through), so that a crash at any moment
// leaves either the old entry or the new file, whole: a fresh temporary beside
// it (created exclusively), fsynced, renamed over `path`, then the folder
// fsynced. A failure before the rename leaves `path` untouched; one of the
// folder's sync after it is returned too (the new file may not outlive a
// crash), with `id` already set. With `id`, it receives the new file's
// identity once it is in place.
int replaceFile(const std::string& path, const std::vector<unsigned char>& bytes, unsigned mode,
                fileId* id = nullptr);

// As replaceFile, for a file that is the program's own plain file or nothing:
// EINVAL, and nothing written, when anything but a regular file is at `path`
// (a link, a FIFO, a folder), so no file a link leads to is ever replaced.
int replaceOwnFile(const std::string& path, const std::vector<unsigned char>& bytes, unsigned mode);

// The permission bits a new file gets from the umask (0666 less it).
unsigned newFileMode();

// Replaces the regular file `path` (or creates it) with `bytes` by
// replaceFile, given the replaced file's permission bits (with `keepMode`
// false, those of a new file: the old one's may not even let its owner read);
// a link at `path` stays and its file is replaced. Something else there (a
// folder, a FIFO) gives EINVAL, a name that cannot be looked at its error.
int writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                        fileId* id = nullptr, bool keepMode = true);

// The process id in the name of one of writeFileAtomically's temporaries for
// the file named `base` (`base`.tmp.<pid> or `base`.tmp.<pid>.<n>); 0 for any
// other name.
long temporaryOwner(const std::string& base, const std::string& name);

// Removes the temporaries writeFileAtomically leaves when it is killed midway:
// regular files of exactly those names whose process is gone. A file that only
// looks like one (`path`.tmp, `path`.tmp.backup) is the player's, and kept.
void removeOwnTemporaries(const std::string& path);

// Gives the file `path` the first free name of `path`.suffix, `path`.suffix.1,
// .suffix.2, ... without ever replacing one: by moving it, or with `path`
// keeping its name too (a second link to the same bytes; where links are
// refused, a copy or else a move). `asideName` receives the name used, also
// when only the folder's sync after it failed (that error is returned).
enum class asideBy { moving, linkOrCopy, linkOrMove };
int setAside(const std::string& path, const std::string& suffix, asideBy how, std::string* asideName = nullptr);

