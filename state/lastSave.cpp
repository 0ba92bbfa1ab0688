#include "state/lastSave.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

struct lastSave::copy {
  std::vector<unsigned char> bytes;
  std::string path;   // the name the program saves to
  std::string target; // the file it leads to, replaced by the rename
  std::string folder; // the target's folder, synced after it
  std::string tmpStem; // the temporaries' names less their last digits, as writeFileAtomically names them
  fileId known;       // the file at `path` as last read or written
  unsigned newMode = 0; // for a file made where none was
  std::atomic<bool> needed{true};
};

lastSave::~lastSave() { delete current_.load(); }

void lastSave::expect(const std::string& path, const std::vector<unsigned char>& bytes,
                      const fileId& known) noexcept {
  copy* next = nullptr;
  try {
    const pathInfo info = inspectPath(path);
    // Anything but a file or nothing at the name is never written over.
    if (info.kind != pathInfo::other) {
      next = new copy;
      next->bytes = bytes;
      next->path = path;
      next->target = info.kind == pathInfo::regular ? info.resolved : path;
      next->folder = folderOf(next->target);
      next->tmpStem = next->target + ".tmp." + std::to_string(getpid()) + ".";
      next->known = known;
      next->newMode = newFileMode();
    }
  } catch (const std::bad_alloc&) {
    delete next;
    next = nullptr;
  }
  publish(next);
}

void lastSave::saved(bool onDisk) noexcept {
  if (copy* c = current_.load()) c->needed = !onDisk;
}

void lastSave::publish(copy* next) noexcept {
  // With writeNow's two steps in the other order, one of the two sees the
  // other's flag: either writeNow stands back, or this waits for it.
  updating_.store(1);
  while (writing_.load() != 0) sched_yield();
  copy* old = current_.exchange(next);
  updating_.store(0);
  delete old;
}

namespace {

// The signal-safe forms of the file layer's steps.
int statAt(const char* path, struct stat& st, bool follow) {
  return retried([&] { return (follow ? sysCalls.stat : sysCalls.lstat)(path, &st); });
}

bool sameFile(const struct stat& st, const fileId& id) {
  const fileId now = idOfStat(st);
  return now == id;
}

// `stem` followed by the decimal digits of `n`, in `out` of `size` bytes;
// false when it does not fit.
bool numbered(char* out, size_t size, const std::string& stem, unsigned n) {
  char digits[12];
  size_t k = 0;
  do digits[k++] = static_cast<char>('0' + n % 10);
  while ((n /= 10) != 0);
  if (stem.size() + k + 1 > size) return false;
  for (size_t i = 0; i < stem.size(); ++i) out[i] = stem[i];
  for (size_t i = 0; i < k; ++i) out[stem.size() + i] = digits[k - 1 - i];
  out[stem.size() + k] = '\0';
  return true;
}

} // namespace

lastSave::outcome lastSave::writeNow() noexcept {
  const int savedErrno = errno;
  writing_.store(1);
  if (updating_.load() != 0) {
    writing_.store(0);
    return busy;
  }
  const copy* c = current_.load();
  outcome result = nothingToDo;
  if (c != nullptr && c->needed) {
    result = refused;
    struct stat st;
    unsigned mode = c->newMode;
    bool mayWrite = false;
    if (c->known.exists) {
      // The file last read or written, through the name and at the target
      // alike: a link moved meanwhile leads elsewhere.
      struct stat at;
      mayWrite = statAt(c->path.c_str(), st, true) == 0 && S_ISREG(st.st_mode) && sameFile(st, c->known) &&
                 statAt(c->target.c_str(), at, false) == 0 && sameFile(at, c->known);
      mode = st.st_mode & 07777;
    } else {
      // Nothing there before, and still nothing.
      mayWrite = statAt(c->path.c_str(), st, false) != 0 && errno == ENOENT;
    }
    if (mayWrite) result = failed;
    // A name of its own among writeFileAtomically's, never one it tries first.
    char tmp[4096];
    int fd = -1;
    for (unsigned n = 99; mayWrite && fd < 0 && n > 90 && numbered(tmp, sizeof tmp, c->tmpStem, n); --n)
      fd = retried([&] { return sysCalls.open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); });
    if (fd >= 0) {
      bool whole = retried([&] { return sysCalls.fchmod(fd, mode); }) == 0 &&
                   writeAll(fd, c->bytes.data(), c->bytes.size()) == 0 &&
                   retried([&] { return sysCalls.fsync(fd); }) == 0;
      whole = (sysCalls.close(fd) == 0 || errno == EINTR) && whole;
      if (whole && retried([&] { return sysCalls.rename(tmp, c->target.c_str()); }) == 0) {
        result = written;
        const int dfd = retried([&] { return sysCalls.open(c->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
        if (dfd >= 0) {
          retried([&] { return sysCalls.fsync(dfd); });
          sysCalls.close(dfd);
        }
      } else {
        sysCalls.unlink(tmp); // a leftover is removed at the next start
      }
    }
  }
  writing_.store(0);
  errno = savedErrno;
  return result;
}
