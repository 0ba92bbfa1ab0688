/*
 * Measures how many bytes the process may still take and derives buffer sizes from that.
 * currentLimits gathers independent bounds from sysconf, getrlimit, /proc and the cgroup files;
 * kNone is the largest uint64_t, so a plain minimum combines them. The sizing functions work on
 * that snapshot alone, so a caller needs a new one to see later changes.
 */
#include "engine/memoryLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, which the parsers below read as no group or
// no limit.
std::string textOf(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

uint64_t roomUnder(int resource, uint64_t used) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return memoryLimits::kNone;
  const uint64_t limit = r.rlim_cur;
  // Use can already exceed a limit lowered later; the unsigned difference would then wrap to a
  // huge room.
  return limit > used ? limit - used : 0;
}

} // namespace

memoryLimits currentLimits() {
  memoryLimits m;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) m.physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  // statm: the address space mapped, ..., and data plus stack, in pages.
  uint64_t mapped = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  // Fields that cannot be read stay 0, and the whole limit then counts as room.
  std::istringstream(textOf("/proc/self/statm")) >> mapped >> resident >> shared >> text >> lib >> data;
  const uint64_t page = pageSize > 0 ? static_cast<uint64_t>(pageSize) : 4096;
  m.addressSpace = roomUnder(RLIMIT_AS, mapped * page);
  m.data = roomUnder(RLIMIT_DATA, data * page);
  // Inside a cgroup namespace the path is "/" and the files the container's own.
  // v2 is mounted at /sys/fs/cgroup, or beside v1 at /sys/fs/cgroup/unified.
  const std::string groups = textOf("/proc/self/cgroup");
  const std::string group = cgroupPathOf(groups), v1 = cgroupV1MemoryPathOf(groups);
  uint64_t room = memoryLimits::kNone;
  if (!group.empty())
    for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
      room = std::min(room, cgroupRoom(mount, group, "memory.max", "memory.current"));
  if (!v1.empty())
    room = std::min(room, cgroupRoom("/sys/fs/cgroup/memory", v1, "memory.limit_in_bytes", "memory.usage_in_bytes"));
  m.cgroup = room;
  return m;
}

uint64_t cgroupRoom(const std::string& mount, const std::string& path, const char* limitFile,
                    const char* usageFile) {
  uint64_t room = memoryLimits::kNone;
  // A group's own limit may be looser than one above it: each counts.
  for (std::string at = path;;) {
    const std::string dir = mount + (at == "/" ? "" : at);
    const uint64_t max = memoryFileOf(textOf(dir + "/" + limitFile));
    if (max != memoryLimits::kNone) {
      const uint64_t used = memoryFileOf(textOf(dir + "/" + usageFile));
      // With unreadable usage the whole limit counts as room; usage above the limit leaves 0. A
      // limit of 100 with 30 used leaves 70.
      room = std::min(room, used == memoryLimits::kNone ? max : used > max ? 0 : max - used);
    }
    if (at == "/" || at.empty()) break;
    const size_t slash = at.rfind('/');
    // "/a/b" goes to "/a", then "/", where the loop ends after checking the mount itself. The path
    // must start with a slash for the walk to get there.
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
  return room;
}

std::string cgroupV1MemoryPathOf(const std::string& procSelfCgroup) {
  std::istringstream lines(procSelfCgroup);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first two colons split the line, so the path may contain more. "4:cpu,memory:/x"
    // gives the controllers "cpu,memory" and the path "/x".
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::istringstream controllers(line.substr(first + 1, second - first - 1));
    for (std::string c; std::getline(controllers, c, ',');)
      if (c == "memory") return line.substr(second + 1);
  }
  return {};
}

memoryBound tightestBelow(const memoryLimits& m, uint64_t bytes) {
  memoryBound tightest = memoryBound::none;
  // Starting from the request with a strict comparison means room equal to it is enough, and on a
  // tie the earlier bound in the list is reported.
  uint64_t least = bytes;
  for (memoryBound b : {memoryBound::physical, memoryBound::addressSpace, memoryBound::data, memoryBound::cgroup})
    if (roomOf(m, b) < least) {
      least = roomOf(m, b);
      tightest = b;
    }
  return tightest;
}

uint64_t roomOf(const memoryLimits& m, memoryBound bound) {
  switch (bound) {
  case memoryBound::physical: return m.physical;
  case memoryBound::addressSpace: return m.addressSpace;
  case memoryBound::data: return m.data;
  case memoryBound::cgroup: return m.cgroup;
  case memoryBound::none: break;
  }
  return memoryLimits::kNone;
}

size_t grownCapacity(const memoryLimits& m, size_t capacity, size_t needed, size_t most) {
  const uint64_t room = std::min({m.physical, m.addressSpace, m.data, m.cgroup});
  // The first test keeps the subtraction in the second from wrapping.
  if (room < kGrowthMargin || room - kGrowthMargin < needed) return 0;
  // Comparing with half of the maximum avoids overflow in the doubling.
  const size_t doubled = capacity > most / 2 ? most : 2 * capacity;
  // At most `most`, so it fits a size_t whatever the room.
  const size_t grown = static_cast<size_t>(std::min<uint64_t>({doubled, most, room - kGrowthMargin}));
  // With 64 MiB held, 65 needed, 132 of room and a larger maximum, the margin of 32 leaves 100, so
  // the result is 100 rather than 128. A capacity of 0 doubles to 0 and yields the needed size.
  return std::max(needed, grown);
}

size_t seenBoundFor(const memoryLimits& m, size_t ownBytes) {
  uint64_t bound = uint64_t{1} << 30;
  if (m.physical != memoryLimits::kNone && m.physical / 8 < bound) bound = m.physical / 8;
  // The set's own bytes are added back because these rooms already exclude them; physical is a
  // total and needs no such correction. Skipping kNone keeps the sum from wrapping. With 1 GiB
  // held and 3 GiB of room, the bound is 512 MiB.
  for (uint64_t room : {m.addressSpace, m.data, m.cgroup})
    if (room != memoryLimits::kNone && (room + ownBytes) / 8 < bound) bound = (room + ownBytes) / 8;
  return static_cast<size_t>(bound); // at most 1 GiB
}

std::string cgroupPathOf(const std::string& procSelfCgroup) {
  std::istringstream lines(procSelfCgroup);
  std::string line;
  // Dropping three characters keeps the leading slash that cgroupRoom's walk needs.
  while (std::getline(lines, line))
    if (line.rfind("0::/", 0) == 0) return line.substr(3);
  return {};
}

uint64_t memoryFileOf(const std::string& text) {
  // strtoull would accept leading blanks and a minus sign, turning "-1" into a huge count, so a
  // digit must come first.
  if (text.empty() || text[0] < '0' || text[0] > '9') return memoryLimits::kNone;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise be misread.
  errno = 0;
  const unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
  if (errno == ERANGE || (*end != '\0' && *end != '\n')) return memoryLimits::kNone;
  return bytes;
}
