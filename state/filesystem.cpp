#include "state/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// constexpr: in place before any other initialiser can reach the table.
constexpr systemCalls realSystemCalls = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::read,
    ::write,
    ::pwrite,
    ::fsync,
    ::close,
    ::fchmod,
    ::ftruncate,
    [](int fd, struct stat* st) { return ::fstat(fd, st); },
    [](const char* path, struct stat* st) { return ::stat(path, st); },
    [](const char* path, struct stat* st) { return ::lstat(path, st); },
    ::access,
    [](const char* path, char* resolved) { return ::realpath(path, resolved); },
    ::readlink,
    ::rename,
    [](const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); },
    ::link,
    ::unlink,
    ::mkdir,
    ::chdir,
    ::flock,
    ::opendir,
    ::readdir,
    ::closedir,
    ::kill,
    ::rmdir,
};
systemCalls sysCalls = realSystemCalls;

namespace {
// Stat through the table, again on EINTR.
int statOf(const std::string& path, struct stat& st, bool follow) {
  return retried([&] { return (follow ? sysCalls.stat : sysCalls.lstat)(path.c_str(), &st); });
}
int openFile(const std::string& path, int flags, mode_t mode = 0) {
  return retried([&] { return sysCalls.open(path.c_str(), flags, mode); });
}
// A close that fails with EINTR has still closed the descriptor (Linux), and
// whatever it wrote was synced before: only another error is one.
int closeFile(int fd) { return sysCalls.close(fd) != 0 && errno != EINTR ? errno : 0; }
} // namespace

bool fileExits(std::string path) {
  struct stat st;
  // lstat: a dangling link is still something of that name. A file on the way
  // is not a folder: nothing below it exists.
  return statOf(path, st, false) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string programDir() {
  char buf[PATH_MAX + 1];
  const ssize_t n = retried([&] { return sysCalls.readlink("/proc/self/exe", buf, PATH_MAX); });
  if (n <= 0) return "";
  buf[n] = '\0';
  const std::string exe(buf);
  return exe.find('/') == std::string::npos ? "" : folderOf(exe);
}

void AppSetWorkingDir() {
  const std::string dir = programDir();
  if (dir.empty()) return;
  if (sysCalls.chdir(dir.c_str()) != 0) return; // ignored: the current folder stays
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return retried([&] { return stat(path.c_str(), &st); }) == 0 && S_ISDIR(st.st_mode);
}

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

pathInfo inspectPath(const std::string& path) {
  pathInfo info;
  info.resolved = path;
  struct stat st;
  if (statOf(path, st, false) != 0) {
    info.kind = errno == ENOENT ? pathInfo::missing : pathInfo::other;
    if (info.kind == pathInfo::other) info.error = errno;
    return info;
  }
  if (S_ISLNK(st.st_mode)) {
    char* real = nullptr;
    for (;;) {
      real = sysCalls.realpath(path.c_str(), nullptr);
      if (real || errno != EINTR) break;
    }
    if (!real || statOf(real, st, true) != 0) {
      // Dangling or looping: not ours to replace. Any other failure is one.
      const int err = errno;
      std::free(real);
      info.kind = pathInfo::other;
      info.error = err == ENOENT || err == ELOOP ? 0 : err;
      return info;
    }
    info.resolved = real;
    std::free(real);
  }
  info.kind = S_ISREG(st.st_mode) ? pathInfo::regular : pathInfo::other;
  info.mode = st.st_mode & 07777;
  return info;
}

bool folderWritable(const std::string& dir) {
  // access() also answers EROFS for a read-only mount.
  return retried([&] { return sysCalls.access(dir.c_str(), W_OK | X_OK); }) == 0;
}

int makeFolders(const std::string& dir) {
  if (dir.empty()) return ENOENT;
  // The folders that are missing, deepest first. A name that cannot be looked
  // at (too long, no permission) fails before anything is made.
  std::vector<std::string> missing;
  for (std::string at = dir;;) {
    struct stat st;
    if (statOf(at, st, true) == 0) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      break;
    }
    if (errno != ENOENT) return errno;
    missing.push_back(at);
    const std::string parent = folderOf(at);
    if (parent == at || parent == ".") break;
    at = parent;
  }
  for (size_t i = missing.size(); i-- > 0;) {
    if (retried([&] { return sysCalls.mkdir(missing[i].c_str(), 0700); }) == 0 || errno == EEXIST) continue;
    const int err = errno;
    for (size_t j = i + 1; j < missing.size(); ++j) sysCalls.rmdir(missing[j].c_str()); // only empty ones go
    return err;
  }
  return 0;
}

fileId idOfStat(const struct stat& st) {
  fileId id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

fileId identify(const std::string& path) {
  struct stat st;
  return statOf(path, st, true) == 0 ? idOfStat(st) : fileId{};
}

namespace {
// Reads the file at `path` once stat (`follow`) or lstat says it is a regular
// file of at most `limit` bytes: a device is never opened, a huge file never read.
int readFile(const std::string& path, std::vector<unsigned char>& out, fileId* id, size_t limit, bool follow) {
  struct stat st;
  if (statOf(path, st, follow) != 0) return errno == ELOOP ? EINVAL : errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (static_cast<unsigned long long>(st.st_size) > limit) return EFBIG;
  const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno == ELOOP ? EINVAL : errno;
  // Checked again on what was opened: the name may lead elsewhere by now.
  const int statErr = retried([&] { return sysCalls.fstat(fd, &st); }) != 0 ? errno : 0;
  if (statErr || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > limit) {
    sysCalls.close(fd);
    return statErr ? statErr : S_ISREG(st.st_mode) ? EFBIG : EINVAL;
  }
  if (id) *id = idOfStat(st);
  int err = 0;
  const size_t start = out.size();
  size_t have = start;
  out.resize(have + static_cast<size_t>(st.st_size));
  for (;;) {
    if (have - start > limit) { err = EFBIG; break; }
    if (have == out.size()) out.resize(have + 65536); // the file may have grown
    const ssize_t n = retried([&] { return sysCalls.read(fd, out.data() + have, out.size() - have); });
    if (n < 0) { err = errno; break; }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  out.resize(have);
  sysCalls.close(fd); // read only: nothing is lost if it fails
  return err;
}
} // namespace

int readRegularFile(const std::string& path, std::vector<unsigned char>& out, fileId* id, size_t limit) {
  return readFile(path, out, id, limit, false);
}

int readLinkedFile(const std::string& path, std::vector<unsigned char>& out, size_t limit) {
  return readFile(path, out, nullptr, limit, true);
}

int writeAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = retried([&] { return sysCalls.write(fd, p, n); });
    if (w < 0) return errno;
    if (w == 0) return EIO;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

namespace {

// Makes the names just made or renamed in the folder of `path` durable: until
// then a crash may bring back the old entry.
int syncFolder(const std::string& path) {
  const int dfd = openFile(folderOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno;
  int err = retried([&] { return sysCalls.fsync(dfd); }) != 0 ? errno : 0;
  // Some file systems cannot sync a folder at all: nothing more can be done there.
  if (err == EINVAL || err == EROFS) err = 0;
  const int closeErr = closeFile(dfd);
  return err ? err : closeErr;
}

// Writes all of `bytes` to `fd`, fsyncs and closes it (closed whatever
// happens): 0 once the bytes are on disk. With `id`, it receives the file's
// identity as written. Every file this layer writes goes through here.
int writeAndSync(int fd, const std::vector<unsigned char>& bytes, fileId* id = nullptr) {
  int err = writeAll(fd, bytes.data(), bytes.size());
  if (!err && retried([&] { return sysCalls.fsync(fd); }) != 0) err = errno;
  struct stat st;
  // Unknown only makes the next save read the file again.
  if (!err && id) *id = retried([&] { return sysCalls.fstat(fd, &st); }) == 0 ? idOfStat(st) : fileId{};
  const int closeErr = closeFile(fd);
  return err ? err : closeErr;
}

// A new file created exclusively, so an existing name (a link, a FIFO, a
// leftover) is never opened. The process id makes the name unique among
// running programs; a stale one of a dead process is stepped over.
int createTemporary(const std::string& path, std::string& tmp) {
  const std::string stem = path + ".tmp." + std::to_string(getpid());
  for (int i = 0; i < 100; ++i) {
    tmp = i == 0 ? stem : stem + "." + std::to_string(i);
    const int fd = openFile(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd >= 0 ? fd : -errno;
  }
  return -EEXIST;
}

} // namespace

unsigned newFileMode() {
  static const unsigned mask = [] {
    mode_t m = umask(0);
    umask(m);
    return static_cast<unsigned>(m);
  }();
  return 0666u & ~mask;
}

int replaceFile(const std::string& path, const std::vector<unsigned char>& bytes, unsigned mode, fileId* id) {
  std::string tmp;
  const int fd = createTemporary(path, tmp);
  if (fd < 0) return -fd;
  fileId made; // what the name will lead to
  int err = retried([&] { return sysCalls.fchmod(fd, mode); }) != 0 ? errno : 0;
  if (err) sysCalls.close(fd);
  else err = writeAndSync(fd, bytes, &made);
  // rename never follows a link at the new name: it replaces the link itself.
  if (!err && retried([&] { return sysCalls.rename(tmp.c_str(), path.c_str()); }) != 0) err = errno;
  if (err) {
    sysCalls.unlink(tmp.c_str()); // a leftover is removed at the next start
    return err;
  }
  if (id) *id = made;
  return syncFolder(path);
}

int replaceOwnFile(const std::string& path, const std::vector<unsigned char>& bytes, unsigned mode) {
  struct stat st;
  if (statOf(path, st, false) != 0) {
    if (errno != ENOENT) return errno;
  } else if (!S_ISREG(st.st_mode)) {
    return EINVAL;
  }
  // A link put there from now on is itself replaced by the rename, never followed.
  return replaceFile(path, bytes, mode);
}

int writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, fileId* id,
                        bool keepMode) {
  const pathInfo old = inspectPath(path);
  if (old.kind == pathInfo::other) return old.error ? old.error : EINVAL; // a folder or FIFO is not ours
  return replaceFile(old.resolved, bytes, old.kind == pathInfo::regular && keepMode ? old.mode : newFileMode(), id);
}

long temporaryOwner(const std::string& base, const std::string& name) {
  const std::string prefix = base + ".tmp.";
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  // Digits as std::to_string writes them: no sign, no leading zero.
  auto number = [&](size_t& at, long& value) {
    const size_t start = at;
    value = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - start < 9)
      value = value * 10 + (name[at++] - '0');
    return at > start && name[start] != '0' && (at == name.size() || name[at] == '.');
  };
  size_t at = prefix.size();
  long pid = 0, n = 0;
  if (!number(at, pid)) return 0;
  if (at == name.size()) return pid;
  ++at; // the '.' before the numbered form's number
  return number(at, n) && at == name.size() ? pid : 0;
}

void removeOwnTemporaries(const std::string& path) {
  const std::string dir = folderOf(path);
  const std::string base = baseName(path);
  DIR* d = sysCalls.opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = sysCalls.readdir(d)) {
    const long pid = temporaryOwner(base, e->d_name);
    // A running program (this one, or one that cannot be signalled) may be writing it.
    if (pid == 0 || pid == getpid() || sysCalls.kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string full = dir + "/" + e->d_name;
    struct stat st;
    // Only plain files: a link, folder or FIFO of that name was not made here.
    if (statOf(full, st, false) == 0 && S_ISREG(st.st_mode)) sysCalls.unlink(full.c_str());
  }
  sysCalls.closedir(d);
}

namespace {

int copyExclusively(const std::string& from, const std::string& to) {
  std::vector<unsigned char> bytes;
  if (int err = readRegularFile(from, bytes)) return err;
  const int fd = openFile(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode());
  if (fd < 0) return errno;
  const int err = writeAndSync(fd, bytes);
  if (err) sysCalls.unlink(to.c_str());
  return err;
}

int linkFile(const std::string& from, const std::string& to) {
  return retried([&] { return sysCalls.link(from.c_str(), to.c_str()); }) == 0 ? 0 : errno;
}

int moveExclusively(const std::string& from, const std::string& to) {
  if (retried([&] { return sysCalls.renameNoReplace(from.c_str(), to.c_str()); }) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No RENAME_NOREPLACE on this file system: a second link, then drop the first.
  const int err = linkFile(from, to);
  if (!err) return retried([&] { return sysCalls.unlink(from.c_str()); }) == 0 ? 0 : errno;
  if (err == EEXIST || fileExits(to)) return EEXIST;
  return retried([&] { return sysCalls.rename(from.c_str(), to.c_str()); }) == 0 ? 0 : errno;
}

} // namespace

int setAside(const std::string& path, const std::string& suffix, asideBy how, std::string* asideName) {
  const std::string stem = path + "." + suffix;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = i == 0 ? stem : stem + "." + std::to_string(i);
    int err = 0;
    if (how == asideBy::moving) {
      err = moveExclusively(path, name);
    } else {
      // A second name for the same bytes: nothing to copy, works on a full disk.
      err = linkFile(path, name);
      if (err && err != EEXIST)
        err = how == asideBy::linkOrCopy ? copyExclusively(path, name) : moveExclusively(path, name);
    }
    if (err == EEXIST) continue;
    if (err) return err;
    if (asideName) *asideName = name;
    return syncFolder(name);
  }
  return EEXIST;
}
