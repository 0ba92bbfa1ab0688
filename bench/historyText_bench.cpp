// A paste of a long history and a copy of it: the text work a Ctrl+V or a
// Ctrl+C does before (or instead of) the save and the search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "state/history.h"
#include "state/historyText.h"
#include "state/stateFile.h"

namespace {

std::vector<int> someRolls(int64_t n) {
  std::vector<int> rolls(static_cast<size_t>(n));
  for (size_t i = 0; i < rolls.size(); ++i) rolls[i] = static_cast<int>(i * 13 % 37);
  return rolls;
}

// As a spreadsheet or a web page gives it: mostly one a line, some on a row.
std::string pasteText(int64_t n) {
  static const char* const seps[] = {"\n", "\r\n", ", ", "\t", "; ", "\n"};
  std::string text;
  const std::vector<int> rolls = someRolls(n);
  for (size_t i = 0; i < rolls.size(); ++i) text += std::to_string(rolls[i]) + seps[i % 6];
  return text;
}

void pasteParse(benchmark::State& state) {
  const std::string text = pasteText(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(parseHistoryText(text.data(), text.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Everything of a paste below the window: read, append to a history as long
// again, and encode for the save (whose write and fsync saveHistory measures).
void pasteIntoHistory(benchmark::State& state) {
  const std::string text = pasteText(state.range(0));
  const std::vector<int> before = someRolls(state.range(0));
  for (auto _ : state) {
    std::vector<int> rolls = before;
    pastedRolls got = parseHistoryText(text.data(), text.size());
    benchmark::DoNotOptimize(applyEdit(rolls, {0, std::move(got.rolls)}));
    benchmark::DoNotOptimize(encodeRolls(rolls));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void copyText(benchmark::State& state) {
  const std::vector<int> rolls = someRolls(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(historyText(rolls));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(pasteParse)->ArgName("rolls")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(pasteIntoHistory)->ArgName("rolls")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(copyText)->ArgName("rolls")->Arg(1000000)->Unit(benchmark::kMillisecond);
