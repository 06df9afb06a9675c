// Loading a recorded input file (--input) of many events, in time order and backwards.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/input_replay.h"

namespace {

// The name carries the count and direction, so no two cases share a file; the caller removes it.
std::filesystem::path WriteEvents(int count, bool backwards) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("ms_input_bench_" + std::to_string(count) + (backwards ? "_back" : "_fwd") + ".jsonl");
  std::ofstream out(file);
  for (int i = 0; i < count; ++i) {
    // Backwards runs from count down to 1, forwards from 0 to count - 1: with 10'000 events the
    // times go 10 to 0.001, or 0 to 9.999.
    const int n = backwards ? count - i : i;
    out << "{\"t\":" << n * 0.001 << ",\"type\":\"move\",\"x\":" << n % 390 << ",\"y\":300}\n";
  }
  // Leaving the function closes the stream, which flushes the last lines before the file is
  // loaded.
  return file;
}

void LoadInput(benchmark::State& state, bool backwards) {
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path file = WriteEvents(count, backwards);
  for (auto _ : state) {
    InputReplay replay;
    benchmark::DoNotOptimize(replay.Load(file));
    benchmark::DoNotOptimize(replay.EventCount());
  }
  std::filesystem::remove(file);
  // Counts events rather than files, so the rates of both sizes compare.
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_LoadInputInTimeOrder(benchmark::State& state) {
  LoadInput(state, false);
}
void BM_LoadInputBackwards(benchmark::State& state) {
  LoadInput(state, true);
}

BENCHMARK(BM_LoadInputInTimeOrder)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadInputBackwards)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
