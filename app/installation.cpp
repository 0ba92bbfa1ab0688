/*
 * Decides whether the program counts as installed by comparing normalised folder paths, once the
 * packaged flag and an empty program folder have been dealt with.
 */
#include "app/installation.h"

#include <filesystem>
#include <system_error>

namespace {

// `path` without "." or ".." parts and without a final '/'; links followed as far as they exist.
std::string plain(const std::string& path) {
  std::error_code ec;
  std::string s = std::filesystem::weakly_canonical(path, ec).lexically_normal().string();
  // On an error weakly_canonical gives an empty path, so the given text is tidied instead, without
  // following links.
  if (ec) s = std::filesystem::path(path).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

} // namespace

runFrom programRunsFrom(const std::string& programDir, const std::string& installDir, bool packaged) {
  if (packaged) return runFrom::installation;
  if (programDir.empty()) return runFrom::ownFolder;
  const std::string dir = plain(programDir);
  // The slash ending the prefix keeps a folder such as /usrlocal from matching.
  const bool underUsr = dir == "/usr" || dir.rfind("/usr/", 0) == 0;
  const bool installed = !installDir.empty() && dir == plain(installDir);
  return underUsr || installed ? runFrom::installation : runFrom::ownFolder;
}
