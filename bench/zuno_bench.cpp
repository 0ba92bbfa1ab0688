// How fast the split search judges candidates, against two yardsticks: the
// floor (drawing the same candidates from std::mt19937 and nothing else) and
// the plain search of the tests (bit vectors, node map, candles per candidate).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchCase.h"
#include "engine/bets.h"
#include "engine/splitSearch.h"
#include "engine/isaPath.h"
#include "engine/searchJudge.h" // count37, as the search counts
#include "tests/referenceSearch.h"

namespace {

constexpr size_t kSeen = 1000000;       // entries the seen set holds while measuring
constexpr size_t kSeenRefill = 1200000; // back to kSeen once it has grown past this

// One search of case `c` on a fresh budget; the candidates it judged.
long long searchOnBudget(const benchCase& c, seenSet& seen, mtBatch& rng, budgetClock& clock) {
  clock.restart();
  const splitChoice choice = searchSplit(c.rolls, c.bets, seen, rng, clock);
  benchmark::DoNotOptimize(choice.cnj);
  return choice.judged;
}

// Splits judged earlier, drawn from a stream of their own.
void fillSeen(seenSet& seen) {
  mtBatch other(12345u);
  while (seen.size() < kSeen) seen.insert(drawSet(other));
}

void fillSeen(referenceSeen& seen) {
  mtBatch other(12345u);
  std::vector<bool> key(37);
  while (seen.size() < kSeen) {
    const uint64_t set = drawSet(other);
    for (int n = 0; n < 37; ++n) key[n] = (set >> n) & 1u;
    seen[key] = true;
  }
}

// `entries` random keys, the same ones every time.
void fillRandom(seenSet& seen, size_t entries) {
  std::mt19937_64 g(99);
  while (seen.size() < entries) seen.insert(g() & ((uint64_t{1} << 37) - 1));
}

// Anonymous memory of this process in huge pages, in MiB.
double hugeMiB() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line))
    if (line.rfind("AnonHugePages:", 0) == 0) return std::stod(line.substr(14)) / 1024;
  return 0;
}

// The search on one instruction-set path.
void fastSearch(benchmark::State& state, isaPath path) {
  useIsaPath(path);
  const benchCase c = makeCase(static_cast<int>(state.range(0)));
  seenSet filled;
  fillSeen(filled);
  filled.reserve(filled.ahead()); // as a search does before its clock starts
  seenSet seen = filled;
  mtBatch rng;
  budgetClock clock(8192);
  long long judged = 0;
  for (auto _ : state) {
    judged += searchOnBudget(c, seen, rng, clock);
    if (seen.size() > kSeenRefill) {
      state.PauseTiming();
      seen = filled;
      state.ResumeTiming();
    }
  }
  state.counters["judged/s"] = benchmark::Counter(static_cast<double>(judged), benchmark::Counter::kIsRate);
  state.counters["setMiB"] = static_cast<double>(seen.bytes()) / (1 << 20);
  state.counters["hugeMiB"] = hugeMiB();
  useIsaPath(bestIsaPath());
}

// The search on the best path with a big seen set (state.range(0) million
// entries, random keys; 300 searches add about 1.2 M more): what each judged
// candidate costs as the tables grow.
void fastSearchBig(benchmark::State& state) {
  const benchCase c = makeCase(20);
  const size_t entries = static_cast<size_t>(state.range(0)) * 1000000;
  seenSet seen;
  fillRandom(seen, entries);
  seen.reserve(seen.ahead());
  mtBatch rng;
  budgetClock clock(8192);
  long long judged = 0;
  for (auto _ : state) {
    judged += searchOnBudget(c, seen, rng, clock);
  }
  state.counters["judged/s"] = benchmark::Counter(static_cast<double>(judged), benchmark::Counter::kIsRate);
  state.counters["setMiB"] = static_cast<double>(seen.bytes()) / (1 << 20);
  state.counters["hugeMiB"] = hugeMiB();
}
BENCHMARK(fastSearchBig)->ArgName("Mentries")->Arg(1)->Arg(4)->Arg(16)->Arg(60)->Iterations(300)->Repetitions(2)->Unit(benchmark::kMillisecond);

// The same searches of case `c` on N seen sets in turn (sets that differ in
// their options), so that all see the same machine: ns per judged candidate of each.
template <size_t N>
std::array<double, N> inTurn(benchmark::State& state, const benchCase& c, seenSet (&sets)[N], long long budget) {
  mtBatch rng[N];
  budgetClock clock(budget);
  long long judged[N] = {};
  double seconds[N] = {};
  for (auto _ : state) {
    for (size_t k = 0; k < N; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      judged[k] += searchOnBudget(c, sets[k], rng[k], clock);
      seconds[k] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
  }
  std::array<double, N> ns;
  for (size_t k = 0; k < N; ++k) ns[k] = 1e9 * seconds[k] / static_cast<double>(judged[k]);
  return ns;
}

// Huge pages against small ones for big tables, one search on each in turn
// (state.range(0) million entries each), so that both see the same machine.
void hugeAgainstSmall(benchmark::State& state) {
  const benchCase c = makeCase(20);
  const size_t entries = static_cast<size_t>(state.range(0)) * 1000000;
  seenSet sets[2];
  for (int k = 0; k < 2; ++k) {
    seenSet::options o;
    o.hugePages = k == 0;
    sets[k].setOptions(o);
    fillRandom(sets[k], entries);
    for (int i = 0; i < 10; ++i) sets[k].reserve(sets[k].ahead()); // all growth done before timing
  }
  const auto ns = inTurn(state, c, sets, 8192);
  state.counters["hugeNs"] = ns[0];
  state.counters["smallNs"] = ns[1];
  state.counters["hugeMiB"] = hugeMiB();
}
BENCHMARK(hugeAgainstSmall)->ArgName("Mentries")->Arg(30)->Iterations(600)->Unit(benchmark::kMillisecond);

// An 18-number set drawn from std::mt19937 alone.
inline uint64_t floorSet(std::mt19937& g) {
  uint64_t set = 0;
  int count = 0;
  while (count < 18) {
    const uint64_t bit = uint64_t{1} << (static_cast<uint32_t>(g()) % 37u);
    count += (set & bit) == 0;
    set |= bit;
  }
  return set;
}

// The floor: only the draws, `% 37` until 18 distinct, from std::mt19937,
// counted per candidate that splits the bets (the ones a search judges).
void floorDraws(benchmark::State& state) {
  const benchCase c = makeCase(static_cast<int>(state.range(0)));
  const uint64_t mask = betMask(c.bets);
  const int u = static_cast<int>(c.bets.size());
  std::mt19937 g(5489u);
  long long judged = 0;
  for (auto _ : state) {
    for (int i = 0; i < 4096;) {
      const uint64_t set = floorSet(g);
      const int in = count37(set & mask);
      benchmark::DoNotOptimize(set);
      if (in != 0 && in != u) ++i;
    }
    judged += 4096;
  }
  state.counters["judged/s"] = benchmark::Counter(static_cast<double>(judged), benchmark::Counter::kIsRate);
}

void plainSearch(benchmark::State& state) {
  const benchCase c = makeCase(static_cast<int>(state.range(0)));
  // Filled by insertion, as a search fills it: a copy would lay the nodes out
  // in bucket order and make the lookups look cheaper than they are.
  referenceSeen seen;
  fillSeen(seen);
  countedMt rng;
  budgetClock clock(2048);
  std::vector<bool> cnj;
  std::vector<int> countg;
  ohlcs series;
  long long judged = 0;
  for (auto _ : state) {
    clock.restart();
    judged += referenceSearch(c.history, c.bets, cnj, countg, seen, rng, clock, series);
    if (seen.size() > kSeenRefill) {
      state.PauseTiming();
      seen.clear();
      fillSeen(seen);
      state.ResumeTiming();
    }
  }
  state.counters["judged/s"] = benchmark::Counter(static_cast<double>(judged), benchmark::Counter::kIsRate);
}

// Inserting one million judged splits into an empty seen set, and what it then holds.
void seenSetMillion(benchmark::State& state) {
  double bytesPerEntry = 0;
  for (auto _ : state) {
    seenSet seen;
    mtBatch other(777u);
    while (seen.size() < kSeen) seen.insert(drawSet(other));
    bytesPerEntry = static_cast<double>(seen.bytes()) / static_cast<double>(seen.size());
  }
  state.counters["bytes/entry"] = bytesPerEntry;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSeen));
}

// The machine's memory at the moment: random 64-byte reads over state.range(0)
// MiB, each after some work (as a search's lookups come), with a prefetch 32
// reads ahead. Over 8 MiB it is about the work alone; the difference at 256 MiB
// is what a lookup there costs beyond it. The host's load moves that by 2x and
// more from hour to hour, and the search's figures with it; the floor, which
// touches no memory, hardly moves.
void memoryProbe(benchmark::State& state) {
  const size_t lines = (static_cast<size_t>(state.range(0)) << 20) / 64;
  std::vector<uint64_t> mem(lines * 8, 1);
  std::vector<uint32_t> at(1 << 20);
  std::mt19937 g(7);
  for (uint32_t& a : at) a = static_cast<uint32_t>(g() % lines);
  uint64_t acc = 1;
  for (auto _ : state) {
    for (size_t i = 0; i + 32 < at.size(); ++i) {
      __builtin_prefetch(&mem[size_t{at[i + 32]} * 8]);
      for (int k = 0; k < 24; ++k) acc = acc * 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(k);
      acc += mem[size_t{at[i]} * 8];
    }
  }
  benchmark::DoNotOptimize(acc);
  state.counters["ns/read"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(at.size() - 32),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(memoryProbe)->ArgName("MiB")->Arg(8)->Arg(256)->Unit(benchmark::kMillisecond);

BENCHMARK(floorDraws)->ArgName("u")->Arg(37)->Arg(20)->Arg(10)->Arg(4)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(plainSearch)->ArgName("u")->Arg(37)->Arg(20)->Arg(10)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(seenSetMillion)->Unit(benchmark::kMillisecond);

using msDouble = std::chrono::duration<double, std::milli>;

// The number of 18-number sets std::mt19937 alone draws in one 181 ms box.
double floorSetsPerBox() {
  std::mt19937 g(5489u);
  long long sets = 0;
  const auto t0 = std::chrono::steady_clock::now();
  while (msDouble(std::chrono::steady_clock::now() - t0).count() < 181) {
    for (int i = 0; i < 64; ++i) benchmark::DoNotOptimize(floorSet(g));
    sets += 64;
  }
  return static_cast<double>(sets);
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Middle-button presses as the player makes them: 30 searches on the real
// clock, u = 20, the seen set growing from empty; beside them the number of
// 18-number sets std::mt19937 alone draws in one 181 ms box.
void realSearches(benchmark::State& state) {
  const benchCase c = makeCase(20);
  std::vector<long long> judged;
  double longestPress = 0, setMiB = 0, hugeMiB = 0;
  long long first = 0, last = 0;
  for (auto _ : state) {
    seenSet seen;
    mtBatch rng;
    judged.clear();
    for (int press = 0; press < 30; ++press) {
      steadyMsClock clock;
      const auto t0 = std::chrono::steady_clock::now();
      judged.push_back(searchSplit(c.rolls, c.bets, seen, rng, clock).judged);
      longestPress = std::max(longestPress, msDouble(std::chrono::steady_clock::now() - t0).count());
    }
    first = judged.front();
    last = judged.back();
    setMiB = static_cast<double>(seen.bytes()) / (1 << 20);
    hugeMiB = ::hugeMiB();
  }
  std::sort(judged.begin(), judged.end());
  const double median = (judged[14] + judged[15]) / 2.0;

  const double sets = floorSetsPerBox();
  state.counters["median"] = median;
  state.counters["smallest"] = static_cast<double>(judged.front());
  state.counters["floorSets"] = sets;
  state.counters["median/floor"] = median / sets;
  state.counters["smallest/median"] = static_cast<double>(judged.front()) / median;
  state.counters["longestPressMs"] = longestPress;
  // Lookups slow down as the tables grow: the first and the last press, and the tables' size then.
  state.counters["firstPress"] = static_cast<double>(first);
  state.counters["lastPress"] = static_cast<double>(last);
  state.counters["setMiB"] = setMiB;
  state.counters["hugeMiB"] = hugeMiB;
}

// realSearches twice over, press by press in turn: one seen set asks for huge
// pages, the other does not, so that both see the same moments of the machine.
void realSearchesHugeAgainstSmall(benchmark::State& state) {
  const benchCase c = makeCase(20);
  std::vector<long long> judged[2];
  for (auto _ : state) {
    seenSet seen[2];
    seenSet::options small;
    small.hugePages = false;
    seen[1].setOptions(small);
    mtBatch rng[2];
    for (int press = 0; press < 30; ++press)
      for (int k = 0; k < 2; ++k) {
        steadyMsClock clock;
        judged[k].push_back(searchSplit(c.rolls, c.bets, seen[k], rng[k], clock).judged);
      }
  }
  for (int k = 0; k < 2; ++k) {
    const char* name = k == 0 ? "huge" : "small";
    state.counters[std::string(name) + "Last"] = static_cast<double>(judged[k].back());
    std::sort(judged[k].begin(), judged[k].end());
    state.counters[std::string(name) + "Median"] = (judged[k][14] + judged[k][15]) / 2.0;
    state.counters[std::string(name) + "Smallest"] = static_cast<double>(judged[k].front());
  }
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

// Presses state.range(0) of them, one every state.range(1) ms on the real
// clock (u = 20, the seen set growing from empty): each press's whole time,
// growth of the set included, as a player waits for it.
void pressLatency(benchmark::State& state) {
  const benchCase c = makeCase(20);
  const int presses = static_cast<int>(state.range(0));
  const auto gap = std::chrono::milliseconds(state.range(1));
  std::vector<double> ms, beforeClock, judged, entries;
  for (auto _ : state) {
    seenSet seen;
    mtBatch rng;
    ms.clear();
    beforeClock.clear();
    judged.clear();
    entries.clear();
    for (int press = 0; press < presses; ++press) {
      steadyMsClock clock;
      const auto t0 = std::chrono::steady_clock::now();
      auto started = t0;
      judged.push_back(static_cast<double>(
          searchSplit(c.rolls, c.bets, seen, rng, clock, [&] { started = std::chrono::steady_clock::now(); }).judged));
      ms.push_back(msDouble(std::chrono::steady_clock::now() - t0).count());
      beforeClock.push_back(msDouble(started - t0).count());
      entries.push_back(static_cast<double>(seen.size()));
      std::this_thread::sleep_until(t0 + gap);
    }
    state.counters["setMiB"] = static_cast<double>(seen.bytes()) / (1 << 20);
    state.counters["entries"] = static_cast<double>(seen.size());
  }
  state.counters["medianMs"] = quantile(ms, 0.5);
  state.counters["p90Ms"] = quantile(ms, 0.9);
  state.counters["maxMs"] = quantile(ms, 1.0);
  // Of that, the wait before the search's clock starts (growth not done in the idle time).
  state.counters["maxBeforeClockMs"] = quantile(beforeClock, 1.0);
  state.counters["over250"] = static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double t) { return t > 250; }));
  // Judged per press: the median, and the fewest after the third against it
  // (a press whose growth ahead of need did not finish in the gap before it,
  // or one as the tables fill to the bound).
  state.counters["judgedMedian"] = quantile(judged, 0.5);
  const auto least = std::min_element(judged.begin() + 3, judged.end());
  state.counters["leastAfterThird/median"] = *least / quantile(judged, 0.5);
  // The set's entries after that press.
  state.counters["leastAtEntries"] = entries[static_cast<size_t>(least - judged.begin())];
}
BENCHMARK(pressLatency)->ArgNames({"presses", "gapMs"})->Args({60, 700})->Args({250, 700})->Args({60, 300})->Args({60, 150})->Args({60, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

// What one prefetched random read of a table of `mib` MiB costs now, in ns,
// each read after a little work as a search's lookups come (see memoryProbe).
class memoryProbeTable {
public:
  explicit memoryProbeTable(size_t mib) : mem_((mib << 20) / 8, 1), at_(1 << 16) {
    std::mt19937 g(7);
    for (uint32_t& a : at_) a = static_cast<uint32_t>(g() % (mem_.size() / 8));
  }
  double readNs() {
    uint64_t acc = 1;
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i + 32 < at_.size(); ++i) {
      __builtin_prefetch(&mem_[size_t{at_[i + 32]} * 8]);
      for (int k = 0; k < 24; ++k) acc = acc * 0x9e3779b97f4a7c15ull + static_cast<uint64_t>(k);
      acc += mem_[size_t{at_[i]} * 8];
    }
    benchmark::DoNotOptimize(acc);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
           static_cast<double>(at_.size() - 32);
  }

private:
  std::vector<uint64_t> mem_;
  std::vector<uint32_t> at_;
};

// Long searches of case `c` on a stream of their own until `seen` records no
// more.
void fillToTheBound(const benchCase& c, seenSet& seen) {
  mtBatch other(4242u);
  budgetClock fill(size_t{8} << 20);
  for (size_t before = 1; seen.size() != before;) {
    before = seen.size();
    searchOnBudget(c, seen, other, fill);
  }
}

// Searches at the seen set's bound (u = 20): the set filled to its bound by
// searches of a few million candidates each (as some 250 presses fill it, in
// a fraction of their time), then 60 searches on the real clock, each followed by
// a floor box and a memory probe so that both see the same moment of a shared
// machine: the median over the last 30 presses of each press's judged count
// against its own floor box, with the probe's median beside it (a slow period
// of the host's memory shows there). The set's growth ahead of need ends
// before the floor box starts. Then the resident memory per recorded entry,
// what a new result costs there (the set's clear and the next search's growth
// ahead of need) and the memory it gives back.
void searchesToTheBound(benchmark::State& state) {
  const benchCase c = makeCase(20);
  const auto newResult = [&](seenSet& seen) {
    const auto t0 = std::chrono::steady_clock::now();
    seen.clear();
    seen.reserve(seen.ahead());
    return msDouble(std::chrono::steady_clock::now() - t0).count();
  };
  memoryProbeTable probe(512), cached(8);
  for (auto _ : state) {
    const size_t rssBefore = residentBytes();
    seenSet seen;
    fillToTheBound(c, seen);
    mtBatch rng;
    std::vector<double> judged, floors, ratio, probeNs;
    for (int press = 0; press < 60; ++press) {
      steadyMsClock clock;
      judged.push_back(static_cast<double>(searchSplit(c.rolls, c.bets, seen, rng, clock).judged));
      benchmark::DoNotOptimize(seen.size()); // waits for the growth ahead of need
      floors.push_back(floorSetsPerBox());
      ratio.push_back(judged.back() / floors.back());
      probeNs.push_back(probe.readNs());
    }
    const auto last30 = [](const std::vector<double>& v, double q) {
      return quantile(std::vector<double>(v.end() - 30, v.end()), q);
    };
    const size_t rss = residentBytes() - rssBefore;
    state.counters["last30Median"] = last30(judged, 0.5);
    state.counters["floorSets"] = last30(floors, 0.5);
    state.counters["last30/floor"] = last30(ratio, 0.5);
    state.counters["last30/floorMin"] = last30(ratio, 0);
    state.counters["last30/floorMax"] = last30(ratio, 1);
    state.counters["probe512Ns"] = last30(probeNs, 0.5);
    state.counters["probe8Ns"] = cached.readNs();
    state.counters["entries"] = static_cast<double>(seen.size());
    state.counters["boundMiB"] = static_cast<double>(seen.bound()) / (1 << 20);
    state.counters["setMiB"] = static_cast<double>(seen.bytes()) / (1 << 20);
    state.counters["setBytes/entry"] = static_cast<double>(seen.bytes()) / static_cast<double>(seen.size());
    state.counters["rssMiB"] = static_cast<double>(rss) / (1 << 20);
    state.counters["rssBytes/entry"] = static_cast<double>(rss) / static_cast<double>(seen.size());
    state.counters["newResultMs"] = newResult(seen);
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the pages go back on a helper thread
    state.counters["rssAfterNewResultMiB"] = static_cast<double>(residentBytes() - rssBefore) / (1 << 20);
  }
}

// At the bound, searches of a fixed number of candidates in turn (u = 20) on
// a set whose stash's filter the search asks and on one whose filter lets
// every key through: ns per judged candidate of each.
void stashFilterAtTheBound(benchmark::State& state) {
  const benchCase c = makeCase(20);
  seenSet sets[2];
  for (int k = 0; k < 2; ++k) {
    seenSet::options o;
    o.stashFilter = k == 0;
    sets[k].setOptions(o);
    fillToTheBound(c, sets[k]);
  }
  const auto ns = inTurn(state, c, sets, size_t{1} << 20);
  state.counters["stashFilterNs"] = ns[0];
  state.counters["noFilterNs"] = ns[1];
  state.counters["noFilter/stashFilter"] = ns[1] / ns[0];
  state.counters["setMiB"] = static_cast<double>(sets[0].bytes()) / (1 << 20);
  state.counters["hugeMiB"] = hugeMiB();
}
BENCHMARK(stashFilterAtTheBound)->Iterations(40)->Unit(benchmark::kMillisecond);

BENCHMARK(realSearches)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(realSearchesHugeAgainstSmall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(searchesToTheBound)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps every benchmark's judged/s so that the ratios can be printed at the end.
class ratioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> rate;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("judged/s");
      if (it == run.counters.end() || run.run_type == Run::RT_Aggregate) continue;
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/repeats:"));
      double& r = rate[name];
      r = std::max(r, it->second.value); // the best of the repetitions: the others were disturbed

    }
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

int main(int argc, char** argv) {
  // The search on the best path for each u, and on every path the CPU has at u = 20.
  for (int u : {37, 20, 10, 4})
    benchmark::RegisterBenchmark("fastSearch", fastSearch, bestIsaPath())
        ->ArgName("u")->Arg(u)->Unit(benchmark::kMillisecond);
  for (isaPath p : kIsaPaths)
    if (cpuHas(p))
      benchmark::RegisterBenchmark((std::string("fastSearch/") + isaPathName(p)).c_str(), fastSearch, p)
          ->ArgName("u")->Arg(20)->Repetitions(3)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ratioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-5s %14s %14s %14s %16s %16s\n", "u", "fast judged/s", "floor", "plain",
              "fast/floor time", "speed-up vs plain");
  for (int u : {37, 20, 10, 4}) {
    const std::string arg = "/u:" + std::to_string(u);
    const double fast = reporter.rate["fastSearch" + arg];
    const double floor = reporter.rate["floorDraws" + arg];
    const double plain = reporter.rate["plainSearch" + arg];
    if (fast <= 0) continue;
    std::printf("%-5d %14.0f %14.0f %14.0f %16.3f %16.1f\n", u, fast, floor, plain,
                floor > 0 ? floor / fast : 0.0, plain > 0 ? fast / plain : 0.0);
  }
  const double floor20 = reporter.rate["floorDraws/u:20"];
  std::printf("\nu = 20, %zu entries seen, per path:\n%-8s %12s %14s\n", kSeen, "path", "ns/judged",
              "fast/floor time");
  for (isaPath p : kIsaPaths) {
    const double fast = reporter.rate[std::string("fastSearch/") + isaPathName(p) + "/u:20"];
    if (fast > 0)
      std::printf("%-8s %12.1f %14.3f\n", isaPathName(p), 1e9 / fast, floor20 > 0 ? floor20 / fast : 0.0);
  }
  if (floor20 > 0) std::printf("%-8s %12.1f\n", "floor", 1e9 / floor20);
  return 0;
}
