// Runs every benchmark, then sets each figure against what it is compared with, as ratios
// against the targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "turns.h"

namespace {

using orb::bench::Peaks;
using orb::bench::Results;

struct Target {
  const char* benchmark;
  const char* measured;
  const char* against;
  double at_most;
};

constexpr Target kTargets[] = {
    {"Search", "lower_warm", "exact_warm", 2.0},
    {"Search", "lower_cold", "exact_cold", 2.0},
    {"Search", "exact_warm", "stat", 3.0},
    {"Search", "exact_cold", "stat", 3.0},
    {"Run", "orb", "zip", 1.05},
    {"Start", "orb_usage", "trivial", 3.0},
};

constexpr long kPeakAtMost = 8L << 20;  // bytes, as the peaks are counted

const char* Verdict(bool met) {
  return met ? "met" : "NOT MET";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::cout.flush();  // the report went there; the summary follows it

  std::printf("\nMedians, milliseconds:\n");
  for (const auto& [benchmark, turns] : Results()) {
    for (const std::string& name : turns.names()) {
      std::printf("  %-6s %-11s %9.3f   (%zu turns)\n", benchmark.c_str(), name.c_str(),
                  turns.Median(name) * 1e3, turns.rounds());
    }
  }
  std::printf("\nRatios (median of the ratios within each turn):\n");
  for (const Target& target : kTargets) {
    const auto turns = Results().find(target.benchmark);
    if (turns == Results().end()) continue;
    const double ratio = turns->second.MedianRatio(target.measured, target.against);
    std::printf("  %-6s %-11s / %-11s %6.2f   target <= %.2f   %s\n", target.benchmark,
                target.measured, target.against, ratio, target.at_most,
                Verdict(ratio <= target.at_most));
  }
  // wait4 gives the largest of the child and of the children it waited for.
  std::printf("\nPeak memory (max RSS of the child and its children), MiB:\n");
  for (const auto& [name, bytes] : Peaks()) {
    std::printf("  %-11s %6.2f", name.c_str(), static_cast<double>(bytes) / (1 << 20));
    if (name == "orb") {
      std::printf("   target < %ld   %s", kPeakAtMost >> 20, Verdict(bytes < kPeakAtMost));
    }
    std::printf("\n");
  }
  return 0;
}
