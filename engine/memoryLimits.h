#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The room the memory this process may still take is bounded by, in bytes.
// Sizes the system reports are 64-bit wherever the program runs: a 32-bit
// size_t would wrap a machine's memory or a cgroup's limit of 4 GiB and more.
// They become size_t only once bounded by a size the process can hold.
struct memoryLimits {
  static constexpr uint64_t kNone = UINT64_MAX; // no bound of that kind

  uint64_t physical = kNone;     // the machine's memory
  uint64_t addressSpace = kNone; // RLIMIT_AS less the address space mapped already
  uint64_t data = kNone;         // RLIMIT_DATA less the data mapped already
  // The tightest of the cgroup limits over the process's groups and those
  // above them: memory.max less memory.current (v2), memory.limit_in_bytes
  // less memory.usage_in_bytes (v1).
  uint64_t cgroup = kNone;
};

// Which bound leaves the least room, when that is less than `bytes`; none
// when every bound leaves that much.
enum class memoryBound { none, physical, addressSpace, data, cgroup };
memoryBound tightestBelow(const memoryLimits& m, uint64_t bytes);
// The room that bound leaves (kNone for none).
uint64_t roomOf(const memoryLimits& m, memoryBound bound);

// The size to grow a buffer of `capacity` bytes to, to hold `needed` bytes
// (at most `most`, itself at least `needed`): twice its capacity where the
// room allows, less where it does not, never less than `needed`; 0 when the
// room under the tightest bound, less a margin for the rest of the program,
// cannot take even `needed` bytes more. The old buffer lives while the new
// one is filled, so the whole new size must fit.
size_t grownCapacity(const memoryLimits& m, size_t capacity, size_t needed, size_t most);
// That margin: the window repaints and the X library reads meanwhile.
constexpr size_t kGrowthMargin = size_t{32} << 20;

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

// The v1 memory controller's group in the text of /proc/self/cgroup (its
// "N:memory:" line, the controller maybe among others), or "".
std::string cgroupV1MemoryPathOf(const std::string& procSelfCgroup);

// The least room under the limits of the group `path` and each group above
// it, in the hierarchy mounted at `mount`, whose limit and usage files are
// `limitFile` and `usageFile`; kNone when none is limited.
uint64_t cgroupRoom(const std::string& mount, const std::string& path, const char* limitFile,
                  const char* usageFile);

// The bytes a memory.max or memory.current file says, or kNone for "max" and
// anything unreadable.
uint64_t memoryFileOf(const std::string& text);
