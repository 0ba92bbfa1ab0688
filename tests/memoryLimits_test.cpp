/*
 * Checks the sums that turn a machine's memory limits into buffer sizes, and the reading of those
 * limits from text and files. Most tests walk a table of named cases, so a failure carries the
 * case's name or input. The sizing tests build memoryLimits by hand, with kNone for a limit that
 * is not set, so they do not depend on the machine. The cgroup room test makes its own small
 * directory tree, and only the last test reads the real system.
 */
#include "engine/memoryLimits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {
// 64-bit, as the limits are: a 32-bit build must hold a machine of 64 GiB too.
constexpr uint64_t kMiB = uint64_t{1} << 20, kGiB = uint64_t{1} << 30;
}

// The bound is the least limit divided by 8 and never over 1 GiB, so room beyond 8 GiB changes
// nothing: 64 GiB would give 8 GiB and is cut to 1. An address space of 1000000 KiB is 1024000000
// bytes and gives 128000000.
TEST(MemoryLimits, SeenBoundIsAnEighthOfTheTightestRoom) {
  constexpr uint64_t kNone = memoryLimits::kNone;
  struct Case {
    const char* name;
    memoryLimits room;
    // own is what the set already takes. It is added back to the room, or the bound would shrink
    // as the set fills: 24 MiB left and 8 MiB held make 32 MiB, an eighth of which is 4 MiB.
    size_t own, bound;
  } cases[] = {
      {"nothing known", {}, 0, kGiB},
      {"big machine", {64 * kGiB, kNone, kNone, kNone}, 0, kGiB},
      {"small machine", {2 * kGiB, kNone, kNone, kNone}, 0, 256 * kMiB},
      {"address space", {64 * kGiB, 1000000 * uint64_t{1024}, kNone, kNone}, 0, 128000000},
      {"address space, the set's own counted as room", {64 * kGiB, 24 * kMiB, kNone, kNone}, 8 * kMiB, 4 * kMiB},
      {"data", {64 * kGiB, kNone, 800 * kMiB, kNone}, 0, 100 * kMiB},
      {"cgroup", {64 * kGiB, kNone, kNone, 512 * kMiB}, 0, 64 * kMiB},
      {"no room left", {64 * kGiB, 0, kNone, kNone}, 0, 0},
      {"tightest of all", {4 * kGiB, 2 * kGiB, 3 * kGiB, 1 * kGiB}, 0, 128 * kMiB},
      {"room above 8 GiB changes nothing", {kNone, 9 * kGiB, 10 * kGiB, 11 * kGiB}, 0, kGiB},
      // A 32-bit size_t read these as 0 or as what is left over 4 GiB.
      {"a cgroup of exactly 16 GiB", {64 * kGiB, kNone, kNone, 16 * kGiB}, 0, kGiB},
      {"4 GiB and a bit", {64 * kGiB, kNone, 4 * kGiB + 8 * kMiB, kNone}, 0, 512 * kMiB + kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(seenBoundFor(c.room, c.own), c.bound);
  }
}

TEST(MemoryLimits, CgroupPathAndMemoryFiles) {
  // Only the line starting with "0::" gives a path, wherever it stands in the text. With v1 lines
  // alone, or no text, the path is empty, which differs from "/", the root group.
  struct PathCase {
    const char* text;
    const char* path;
  } paths[] = {
      {"0::/user.slice/user-1000.slice/session-2.scope\n", "/user.slice/user-1000.slice/session-2.scope"},
      {"12:memory:/a\n1:name=systemd:/b\n0::/c.scope\n", "/c.scope"},
      {"0::/\n", "/"},
      {"4:memory:/only/v1\n", ""},
      {"", ""},
  };
  for (const PathCase& c : paths) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cgroupPathOf(c.text), c.path);
  }
  // Text that is not wholly a number counts as no limit, and so does 18446744073709551616, which
  // is 2^64 and one too many for uint64_t. The final newline may be absent.
  struct MaxCase {
    const char* text;
    uint64_t bytes;
  } maxes[] = {{"max\n", memoryLimits::kNone}, {"536870912\n", 512 * kMiB}, {"4096", 4096},
               {"", memoryLimits::kNone}, {"12ab\n", memoryLimits::kNone}, {"-1\n", memoryLimits::kNone},
               {"17179869184\n", 16 * kGiB}, {"4294967297\n", 4 * kGiB + 1},
               {"18446744073709551616\n", memoryLimits::kNone}};
  for (const MaxCase& c : maxes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(memoryFileOf(c.text), c.bytes);
  }
}

// A group's room is the least its own limit and those of the groups above it leave.
TEST(MemoryLimits, CgroupRoomIsTheTightestUpTheHierarchy) {
  // mkdtemp writes the name it picked over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/zuno_cgroup_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string mount = tmpl;
  ASSERT_EQ(std::system(("mkdir -p " + mount + "/a/b").c_str()), 0);
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before cgroupRoom reads it. Writing again replaces the old content.
  const auto put = [&](const std::string& file, const char* text) { std::ofstream(mount + file) << text; };
  struct Case {
    const char* name;
    // The files stay from one case to the next, so the order of the cases matters. The group keeps
    // its 600 bytes of room when the one above leaves 500 - 450 = 50, and the last case changes
    // only that group's use to 900, which must give 0 and not wrap below it.
    std::function<void()> make;
    uint64_t room;
  } cases[] = {
      {"no limit anywhere", [] {}, memoryLimits::kNone},
      {"limits of many GiB", [&] { put("/a/b/memory.max", "12884901888\n"); put("/a/b/memory.current", "4294967296\n"); },
       8 * kGiB},
      {"the group's own", [&] { put("/a/b/memory.max", "1000\n"); put("/a/b/memory.current", "400\n"); }, 600},
      {"a tighter one above", [&] { put("/a/memory.max", "500\n"); put("/a/memory.current", "450\n"); }, 50},
      {"over its limit", [&] { put("/a/memory.current", "900\n"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    EXPECT_EQ(cgroupRoom(mount, "/a/b", "memory.max", "memory.current"), c.room);
  }
  std::system(("rm -rf " + mount).c_str());

  // In the v1 form the controllers are a comma-separated list and "memory" must be a whole item of
  // it: "cpu,memory" matches, "memoryless" does not.
  struct PathCase {
    const char* text;
    const char* path;
  } paths[] = {
      {"9:name=systemd:/\n4:memory:/process_api/x\n0::/\n", "/process_api/x"},
      {"3:cpu,memory:/both\n", "/both"},
      {"0::/only/v2\n", ""},
      {"5:memoryless:/no\n", ""},
  };
  for (const PathCase& c : paths) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cgroupV1MemoryPathOf(c.text), c.path);
  }
}

// A buffer grows by doubling where the room allows, by what is left where it
// does not, and not at all where even the bytes needed do not fit.
TEST(MemoryLimits, GrownCapacityStaysInTheRoom) {
  constexpr uint64_t kNone = memoryLimits::kNone;
  constexpr size_t kMost = 100 * 1000 * 1000;
  // Only the cgroup limit varies here; 64 GiB of physical memory is too much to be the one that
  // binds.
  const auto room = [](uint64_t cgroup) { return memoryLimits{64 * kGiB, kNone, kNone, cgroup}; };
  struct Case {
    const char* name;
    memoryLimits limits;
    // grown is the whole new capacity, not the increase, and 0 means refused. Room of the margin
    // plus 20 MiB turns 12 MiB into 20, not the doubled 24; what the old buffer holds is not added
    // to the room.
    size_t capacity, needed, grown;
  } cases[] = {
      {"no limit: doubled", {}, 8 * kMiB, 9 * kMiB, 16 * kMiB},
      {"doubling short of what is needed: what is needed", {}, 1 * kMiB, 5 * kMiB, 5 * kMiB},
      {"doubled only up to the most", {}, 60 * kMiB, 61 * kMiB, kMost},
      {"a cgroup's room, less the margin, bounds the doubling",
       room(kGrowthMargin + 20 * kMiB), 12 * kMiB, 13 * kMiB, 20 * kMiB},
      {"just room for what is needed", room(kGrowthMargin + 9 * kMiB), 8 * kMiB, 9 * kMiB, 9 * kMiB},
      {"a byte short", room(kGrowthMargin + 9 * kMiB - 1), 8 * kMiB, 9 * kMiB, 0},
      {"less room than the margin", room(kGrowthMargin - 1), 0, 1, 0},
      {"the tightest of the limits counts",
       {64 * kGiB, 40 * kMiB + kGrowthMargin, 30 * kMiB + kGrowthMargin, 50 * kMiB + kGrowthMargin},
       0, 80 * kMiB, 0},
      {"the address space", {64 * kGiB, 70 * kMiB, kNone, kNone}, 24 * kMiB, 30 * kMiB, 70 * kMiB - kGrowthMargin},
      {"the data limit", {64 * kGiB, kNone, kGrowthMargin + 10 * kMiB, kNone}, 4 * kMiB, 6 * kMiB, 8 * kMiB},
      {"no room at all", {64 * kGiB, 0, kNone, kNone}, 0, 1, 0},
      {"room of exactly 4 GiB", room(4 * kGiB), 8 * kMiB, 9 * kMiB, 16 * kMiB},
      {"a capacity past half the size_t range", {}, SIZE_MAX / 2 + 1, SIZE_MAX / 2 + 2, SIZE_MAX / 2 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cap is raised to needed where needed is larger, so that the last case tests the doubling
    // itself: twice SIZE_MAX / 2 + 1 wraps to 0, and the answer must still be the bytes needed.
    EXPECT_EQ(grownCapacity(c.limits, c.capacity, c.needed, c.needed > kMost ? c.needed : kMost), c.grown);
  }
}

// The machine's memory as the kernel counts it, whole: /proc/meminfo's MemTotal
// is the same pages in KiB. (On a 32-bit build pages times page size in size_t
// gave what was left over a multiple of 4 GiB.)
TEST(MemoryLimits, PhysicalMemoryIsTheKernelsTotal) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  while (meminfo >> key && key != "MemTotal:") meminfo.ignore(256, '\n');
  // The loop also ends when the file cannot be read or has no such key; stopping here keeps a
  // total of 0 from being compared.
  ASSERT_EQ(key, "MemTotal:");
  ASSERT_TRUE(meminfo >> kib);
  EXPECT_EQ(currentLimits().physical, kib * 1024);
}
