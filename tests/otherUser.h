#pragma once
// Acting as another user in a test that runs as root: a forked child becomes
// that user, once a probe has shown that root can here.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// Becomes user `uid` (and group `uid`, with no other groups), as a forked child
// does before acting as another player; 0, or the failing step and its errno.
inline int becomeUser(uid_t uid) {
  if (setgroups(0, nullptr) != 0) return 1 << 8 | errno;
  if (setresgid(uid, uid, uid) != 0) return 2 << 8 | errno;
  if (setresuid(uid, uid, uid) != 0) return 3 << 8 | errno;
  return 0;
}

// "" when root can act as user `uid` here; otherwise why not. In a user
// namespace that maps only uid 0 (unshare -r, as some build sandboxes run)
// root can neither become another user nor give one a file. Tried in a child,
// whose exit status carries the failing step and the low bits of its errno.
inline std::string whyNotAs(uid_t uid) {
  if (geteuid() != 0) return "needs root to act as another user";
  const pid_t pid = fork();
  if (pid < 0) return std::string("fork: ") + std::strerror(errno);
  if (pid == 0) {
    const int r = becomeUser(uid);
    _exit((r >> 8) * 64 + (r & 63));
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return "the probe of another user did not end";
  const int code = WEXITSTATUS(status);
  if (code == 0) return "";
  const char* steps[] = {"", "setgroups", "setresgid", "setresuid"};
  return "root cannot become user " + std::to_string(uid) + " here (" + steps[code / 64 % 4] + ": " +
         std::strerror(code % 64) + "), as in a user namespace that maps only uid 0";
}
