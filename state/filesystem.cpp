#include "state/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

bool fileExits(std::string path) {
  std::error_code ec;
  // symlink_status: a dangling link is still something of that name.
  const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  return st.type() != std::filesystem::file_type::not_found;
}

std::string programDir() {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "";
  buf[n] = '\0';
  std::string exe(buf);
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

void AppSetWorkingDir() {
  const std::string dir = programDir();
  if (dir.empty()) return;
  if (chdir(dir.c_str()) != 0) return; // ignored: the current folder stays
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

pathInfo inspectPath(const std::string& path) {
  pathInfo info;
  info.resolved = path;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    info.kind = errno == ENOENT ? pathInfo::missing : pathInfo::other;
    if (errno != ENOENT) info.error = errno;
    return info;
  }
  if (S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real || stat(real, &st) != 0) {
      std::free(real);
      info.kind = pathInfo::other; // dangling or looping: not ours to replace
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
  return access(dir.c_str(), W_OK | X_OK) == 0;
}

int makeFolders(const std::string& dir) {
  if (dir.empty()) return ENOENT;
  // The folders that are missing, deepest first. A name that cannot be looked
  // at (too long, no permission) fails before anything is made.
  std::vector<std::string> missing;
  for (std::string at = dir;;) {
    struct stat st;
    if (stat(at.c_str(), &st) == 0) {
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
    if (mkdir(missing[i].c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int err = errno;
    for (size_t j = i + 1; j < missing.size(); ++j) rmdir(missing[j].c_str()); // only empty ones go
    return err;
  }
  return 0;
}

namespace {
fileId idOf(const struct stat& st) {
  fileId id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}
} // namespace

fileId identify(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? idOf(st) : fileId{};
}

namespace {
// Reads the file at `path` once stat (`follow`) or lstat says it is a regular
// file of at most `limit` bytes: a device is never opened, a huge file never read.
int readFile(const std::string& path, std::vector<unsigned char>& out, fileId* id, size_t limit, bool follow) {
  struct stat st;
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return errno == ELOOP ? EINVAL : errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (static_cast<unsigned long long>(st.st_size) > limit) return EFBIG;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno == ELOOP ? EINVAL : errno;
  // Checked again on what was opened: the name may lead elsewhere by now.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return EINVAL;
  }
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    close(fd);
    return EFBIG;
  }
  if (id) *id = idOf(st);
  int err = 0;
  const size_t start = out.size();
  size_t have = start;
  out.resize(have + static_cast<size_t>(st.st_size));
  for (;;) {
    if (have - start > limit) { err = EFBIG; break; }
    if (have == out.size()) out.resize(have + 65536); // the file may have grown
    ssize_t n = read(fd, out.data() + have, out.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { err = errno; break; }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  out.resize(have);
  close(fd);
  return err;
}
} // namespace

int readRegularFile(const std::string& path, std::vector<unsigned char>& out, fileId* id, size_t limit) {
  return readFile(path, out, id, limit, false);
}

int readLinkedFile(const std::string& path, std::vector<unsigned char>& out, size_t limit) {
  return readFile(path, out, nullptr, limit, true);
}

namespace {

int writeAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    if (w == 0) return EIO;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

void syncFolder(const std::string& path) {
  int dfd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  fsync(dfd);
  close(dfd);
}

unsigned defaultMode() {
  static const unsigned mask = [] {
    mode_t m = umask(0);
    umask(m);
    return static_cast<unsigned>(m);
  }();
  return 0666u & ~mask;
}

// A new file created exclusively, so an existing name (a link, a FIFO, a
// leftover) is never opened. The process id makes the name unique among
// running programs; a stale one of a dead process is stepped over.
int createTemporary(const std::string& path, std::string& tmp) {
  const std::string stem = path + ".tmp." + std::to_string(getpid());
  for (int i = 0; i < 100; ++i) {
    tmp = i == 0 ? stem : stem + "." + std::to_string(i);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd >= 0 ? fd : -errno;
  }
  return -EEXIST;
}

} // namespace

unsigned newFileMode() { return defaultMode(); }

int replaceFile(const std::string& path, const std::vector<unsigned char>& bytes, unsigned mode, fileId* id) {
  std::string tmp;
  int fd = createTemporary(path, tmp);
  if (fd < 0) return -fd;
  int err = fchmod(fd, mode) != 0 ? errno : 0;
  if (!err) err = writeAll(fd, bytes.data(), bytes.size());
  if (!err && fsync(fd) != 0) err = errno;
  struct stat st;
  if (!err && id) *id = fstat(fd, &st) == 0 ? idOf(st) : fileId{}; // what the name will lead to
  if (close(fd) != 0 && !err) err = errno;
  // rename never follows a link at the new name: it replaces the link itself.
  if (!err && rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    unlink(tmp.c_str());
    return err;
  }
  syncFolder(path); // makes the rename itself durable
  return 0;
}

int replaceOwnFile(const std::string& path, const std::vector<unsigned char>& bytes, unsigned mode) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno;
  } else if (!S_ISREG(st.st_mode)) {
    return EINVAL;
  }
  // A link put there from now on is itself replaced by the rename, never followed.
  return replaceFile(path, bytes, mode);
}

int writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, fileId* id) {
  const pathInfo old = inspectPath(path);
  if (old.kind == pathInfo::other) return old.error ? old.error : EINVAL; // a folder or FIFO is not ours to replace
  // A link stays; its file is replaced.
  return replaceFile(old.resolved, bytes, old.kind == pathInfo::regular ? old.mode : defaultMode(), id);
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
  const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const long pid = temporaryOwner(base, e->d_name);
    // A running program (this one, or one that cannot be signalled) may be writing it.
    if (pid == 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string full = dir + "/" + e->d_name;
    struct stat st;
    // Only plain files: a link, folder or FIFO of that name was not made here.
    if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(full.c_str());
  }
  closedir(d);
}

namespace {

int copyExclusively(const std::string& from, const std::string& to) {
  std::vector<unsigned char> bytes;
  if (int err = readRegularFile(from, bytes)) return err;
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, defaultMode());
  if (fd < 0) return errno;
  int err = writeAll(fd, bytes.data(), bytes.size());
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (err) unlink(to.c_str());
  return err;
}

int moveExclusively(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No RENAME_NOREPLACE on this file system: a second link, then drop the first.
  if (link(from.c_str(), to.c_str()) == 0) return unlink(from.c_str()) == 0 ? 0 : errno;
  if (errno == EEXIST) return EEXIST;
  if (fileExits(to)) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

int setAside(const std::string& path, const std::string& suffix, bool keep, std::string* asideName) {
  const std::string stem = path + "." + suffix;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = i == 0 ? stem : stem + "." + std::to_string(i);
    int err = 0;
    if (!keep) {
      err = moveExclusively(path, name);
    } else if (link(path.c_str(), name.c_str()) == 0) {
      err = 0; // a second name for the same bytes: nothing to copy, works on a full disk
    } else {
      err = errno == EEXIST ? EEXIST : copyExclusively(path, name);
    }
    if (err == EEXIST) continue;
    if (err) return err;
    syncFolder(name);
    if (asideName) *asideName = name;
    return 0;
  }
  return EEXIST;
}

std::string failureText(int err) {
  switch (err) {
  case 0: return "";
  case ENOSPC: return "disk full";
  case EDQUOT: return "disk quota full";
  case EROFS: return "folder is read-only";
  case EACCES:
  case EPERM: return "no permission";
  case EIO: return "disk error";
  case EINVAL: return "not a plain file";
  case ENOENT: return "folder is missing";
  case ENOTDIR: return "not a folder";
  case ENOLCK: return "locks not supported";
  case EFBIG: return std::string("larger than ") + kMaxInputText;
  default: return std::strerror(err);
  }
}
