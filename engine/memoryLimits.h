#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The room the memory this process may still take is bounded by, in bytes.
struct memoryLimits {
  static constexpr size_t kNone = SIZE_MAX; // no bound of that kind

  size_t physical = kNone;     // the machine's memory
  size_t addressSpace = kNone; // RLIMIT_AS less the address space mapped already
  size_t data = kNone;         // RLIMIT_DATA less the data mapped already
  size_t cgroup = kNone;       // the cgroup's memory.max (v2) less its memory.current
};

// This process's room now.
memoryLimits currentLimits();

// The seen set's share, for a set holding `ownBytes` now (room it may use
// again): 1 GiB, at most an eighth of physical memory and an eighth of the room
// under every limit there is. An eighth of the room, not of the limit: the
// rest of the program (a software GL driver above all) needs what is left.
size_t seenBoundFor(const memoryLimits& m, size_t ownBytes);

// The cgroup v2 path in the text of /proc/self/cgroup (its "0::" line; "/" at
// the root), or "" when the process is in no v2 hierarchy.
std::string cgroupPathOf(const std::string& procSelfCgroup);

// The bytes a memory.max or memory.current file says, or kNone for "max" and
// anything unreadable.
size_t memoryFileOf(const std::string& text);
