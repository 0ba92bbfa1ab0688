/*
 * Reads and replaces whole files with POSIX calls, tells whether a name is taken, and moves the
 * process to its executable's folder. A replacement is written to a sibling temporary file, synced
 * and closed, then renamed over the target; a failure up to the rename removes the temporary. No
 * state is shared but the current folder, which decides where relative paths lead.
 */
#include "platform/filesystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <climits>
#include <cstdio>

bool fileExits(std::string path) {
  boost::system::error_code ec;
  // symlink_status: a dangling link is still something of that name.
  boost::filesystem::file_status st = boost::filesystem::symlink_status(path, ec);
  return st.type() != boost::filesystem::file_not_found;
}

void AppSetWorkingDir() {
  char buf[PATH_MAX + 1];
  // readlink adds no terminator; the buffer's spare byte leaves room for one.
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return;
  buf[n] = '\0';
  std::string exe(buf);
  auto slash = exe.rfind('/');
  if (slash == std::string::npos) return;
  if (chdir(exe.substr(0, slash + 1).c_str()) != 0) return; // ignored: the current folder stays
}

bool readFileBytes(const std::string& path, std::vector<unsigned char>& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool clean = true;
  unsigned char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { clean = false; break; }
    if (n == 0) break;
    // Appends: bytes the caller left in `out` stay in front.
    out.insert(out.end(), buf, buf + n);
  }
  close(fd);
  return clean;
}

static bool writeAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    // write may take only a part: 4 of 10 bytes accepted leaves 6 to go.
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
  // A fixed temporary name: one left behind by a crash is simply reused next time.
  const std::string tmp = path + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  // close stands first so that the descriptor is released even after a failed write.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}
