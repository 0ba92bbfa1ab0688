#pragma once
// A forked child in which no thread can be started: RLIMIT_NPROC at 1, as a
// user whose processes the limit counts (root's it does not bind, so a test
// run as root becomes `nobody` first).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/otherUser.h"

// "" when such a child can be made here; otherwise why not.
inline std::string whyNoThreadlessChild() { return geteuid() == 0 ? whyNotAs(65534) : ""; }

// Runs body() in such a child and gives its result: body's own (0 for a pass),
// or 100 and up when the child could not be made so, or did not end by itself
// within a minute.
template <class Body>
int withoutThreads(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return 100;
  if (pid == 0) {
    alarm(60);
    if (geteuid() == 0 && becomeUser(65534) != 0) _exit(101);
    const rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(102);
    const int r = body();
    std::fflush(nullptr);
    _exit(r);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 103;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 104;
}
