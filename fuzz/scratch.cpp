/*
 * Creates one scratch directory per process on first use, returns that same path afterwards, and
 * can unlink the files in it.
 */
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "check.h"

std::string scratchFolder() {
  static const std::string dir = [] {
    // In memory where there is such a folder: a save's fsyncs then cost nothing.
    static std::string made;
    for (const char* where : {"/dev/shm", "/tmp"}) {
      std::string tmpl = std::string(where) + "/zuno_fuzz_XXXXXX";
      if (mkdtemp(tmpl.data())) {
        made = tmpl;
        break;
      }
    }
    if (made.empty()) std::abort();
    // The static made is constructed before this registration, so it is destroyed only after the
    // handler has used it.
    std::atexit([] { std::system(("rm -rf " + made).c_str()); });
    return made;
  }();
  return dir;
}

void emptyScratchFolder() {
  const std::string dir = scratchFolder();
  DIR* d = opendir(dir.c_str());
  if (!d) std::abort();
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
  closedir(d);
}
