// What a click costs beyond the search as the history grows: saving the whole
// history (encode, write, fsync, rename) and rebuilding the history column.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "state/stateFile.h"
#include "session/panelHtml.h"

namespace {

std::vector<int> history(int64_t n) {
  std::vector<int> rolls(static_cast<size_t>(n));
  for (size_t i = 0; i < rolls.size(); ++i) rolls[i] = static_cast<int>(i * 7 % 37);
  return rolls;
}

void saveHistory(benchmark::State& state) {
  char tmpl[] = "/tmp/zuno_bench_XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string file = std::string(tmpl) + "/zuno.val";
  stateStore store({file, file});
  std::vector<int> rolls = history(state.range(0));
  for (auto _ : state) {
    rolls.push_back(5); // a new result, as a click makes
    store.noticeChange(historyEdit::add(5));
    if (store.keepOldFile().kind == setAsideResult::notKept || store.write(rolls) != 0)
      state.SkipWithError("the history was not saved");
  }
  std::system((std::string("rm -rf ") + tmpl).c_str());
}

void historyColumn(benchmark::State& state) {
  const std::vector<int> rolls = history(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(historyHtml(rolls));
}

} // namespace

BENCHMARK(saveHistory)->ArgName("rolls")->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(historyColumn)->ArgName("rolls")->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
