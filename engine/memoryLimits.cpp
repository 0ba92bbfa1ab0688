/*
 * Works out how much memory the process may still take and derives a size bound from it.
 * currentLimits combines system calls with the text of proc and cgroup files, which two parsers
 * turn into a path and byte counts. A source that cannot be read mostly ends up as kNone, and
 * seenBoundFor passes over those.
 */
#include "engine/memoryLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string textOf(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  // A file that cannot be opened yields an empty string, which the parsers take as no answer.
  text << in.rdbuf();
  return text.str();
}

size_t roomUnder(int resource, size_t used) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return memoryLimits::kNone;
  const size_t limit = static_cast<size_t>(r.rlim_cur);
  // Clamped at 0, since the unsigned difference would wrap to a huge room once usage exceeds the
  // limit.
  return limit > used ? limit - used : 0;
}

} // namespace

memoryLimits currentLimits() {
  memoryLimits m;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) m.physical = static_cast<size_t>(pages) * static_cast<size_t>(pageSize);
  // statm: the address space mapped, ..., and data plus stack, in pages.
  size_t mapped = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  // If statm is unreadable the counters stay 0, and the whole limit counts as room.
  std::istringstream(textOf("/proc/self/statm")) >> mapped >> resident >> shared >> text >> lib >> data;
  const size_t page = pageSize > 0 ? static_cast<size_t>(pageSize) : 4096;
  m.addressSpace = roomUnder(RLIMIT_AS, mapped * page);
  m.data = roomUnder(RLIMIT_DATA, data * page);
  // Inside a cgroup namespace the path is "/" and the files the container's own.
  const std::string group = cgroupPathOf(textOf("/proc/self/cgroup"));
  if (!group.empty()) {
    const std::string dir = "/sys/fs/cgroup" + group;
    const size_t max = memoryFileOf(textOf(dir + "/memory.max"));
    const size_t current = memoryFileOf(textOf(dir + "/memory.current"));
    // An unreadable current usage leaves the full maximum as room. It is tested first because
    // kNone would otherwise compare as greater than max and give 0.
    if (max != memoryLimits::kNone)
      m.cgroup = current == memoryLimits::kNone ? max : current > max ? 0 : max - current;
  }
  return m;
}

size_t seenBoundFor(const memoryLimits& m, size_t ownBytes) {
  size_t bound = size_t{1} << 30;
  if (m.physical != memoryLimits::kNone && m.physical / 8 < bound) bound = m.physical / 8;
  // kNone is skipped before the addition, which would wrap to a tiny bound. With 1 GiB physical
  // the bound starts at 128 MiB; 448 MiB of room plus 64 MiB owned lowers it to 64 MiB.
  for (size_t room : {m.addressSpace, m.data, m.cgroup})
    if (room != memoryLimits::kNone && (room + ownBytes) / 8 < bound) bound = (room + ownBytes) / 8;
  return bound;
}

std::string cgroupPathOf(const std::string& procSelfCgroup) {
  std::istringstream lines(procSelfCgroup);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("0::/", 0) == 0) return line.substr(3);
  return {};
}

size_t memoryFileOf(const std::string& text) {
  // Requiring a leading digit rejects "max", and also the blanks and signs strtoull would accept.
  if (text.empty() || text[0] < '0' || text[0] > '9') return memoryLimits::kNone;
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
  if (*end != '\0' && *end != '\n') return memoryLimits::kNone;
  return static_cast<size_t>(bytes);
}
