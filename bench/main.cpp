// Runs every benchmark, then sets each figure against what it is compared with, as ratios
// against the targets.
#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "turns.h"

namespace {

using orb::bench::Peaks;
using orb::bench::Results;

struct Target {
  const char* benchmark;
  const char* measured;
  const char* against;
  double at_most;
  // What `measured` cannot do without beyond `against`, measured in the same turns; the floor
  // is 1 plus their medians over that of `against`. None: the floor is 1.
  std::vector<const char*> floor_parts = {};
};

const Target kTargets[] = {
    {"Search", "lower_warm", "exact_warm", 2.0},
    {"Search", "lower_cold", "exact_cold", 2.0},
    {"Search", "exact_warm", "stat", 3.0},
    {"Search", "exact_cold", "stat", 3.0},
    {"Miss10000", "miss", "first_try", 1.5, {"read"}},
    {"Miss100000", "miss", "first_try", 1.5, {"read"}},
    {"ZapNL10000", "zap", "no_zap", 1.5, {"read", "deletions"}},
    {"ZapNL100000", "zap", "no_zap", 1.5, {"read", "deletions"}},
    {"Run", "orb", "zip", 1.05},
    {"Start", "orb_usage", "trivial", 1.5},
};

constexpr long kPeakAtMost = 4L << 20;  // bytes, as the peaks are counted

// The machine the figures were taken on: they mean little without it.
void PrintMachine() {
  std::printf("\nMachine: %ld processors, load average", sysconf(_SC_NPROCESSORS_ONLN));
  if (FILE* load = std::fopen("/proc/loadavg", "r")) {
    double one = 0;
    double five = 0;
    if (std::fscanf(load, "%lf %lf", &one, &five) == 2) std::printf(" %.2f %.2f", one, five);
    std::fclose(load);
  }
  struct statfs system {};
  const std::string base = orb::testing::TempBase().string();
  const char* kind = "another";
  if (statfs(base.c_str(), &system) == 0) {
    if (system.f_type == EXT4_SUPER_MAGIC) kind = "ext4";
    if (system.f_type == TMPFS_MAGIC) kind = "tmpfs";
    if (system.f_type == XFS_SUPER_MAGIC) kind = "xfs";
    if (system.f_type == BTRFS_SUPER_MAGIC) kind = "btrfs";
  }
  std::printf(", folders under %s (%s; TMPDIR chooses)\n", base.c_str(), kind);
}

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
      std::printf("  %-11s %-11s %9.3f   (%zu turns)\n", benchmark.c_str(), name.c_str(),
                  turns.Median(name) * 1e3, turns.rounds());
    }
  }
  std::printf("\nRatios (median of the ratios within each turn; floor from the medians):\n");
  for (const Target& target : kTargets) {
    const auto turns = Results().find(target.benchmark);
    if (turns == Results().end()) continue;
    const double ratio = turns->second.MedianRatio(target.measured, target.against);
    double floor = 1;
    for (const char* part : target.floor_parts) {
      floor += turns->second.Median(part) / turns->second.Median(target.against);
    }
    std::printf("  %-11s %-11s / %-11s %6.2f   floor %6.2f   target <= %.2f   %s\n",
                target.benchmark, target.measured, target.against, ratio, floor, target.at_most,
                Verdict(ratio <= target.at_most));
  }
  // The syncs' share of the batch write: the file's is what a save without it saves; the
  // folder's, in the rename of both saves, is timed alone.
  if (const auto batch = Results().find("Batch"); batch != Results().end()) {
    const double file_share = 1 - batch->second.MedianRatio("unsynced", "save");
    const double folder_share = batch->second.MedianRatio("folder_sync", "save");
    std::printf("\nThe batch write (%.3f ms): the file's sync %.0f %%, the folder's %.0f %%\n",
                batch->second.Median("save") * 1e3, file_share * 100, folder_share * 100);
  }
  // wait4 gives the largest of the child and of the children it waited for.
  std::printf("\nPeak memory (max RSS of the child and its children), MiB:\n");
  for (const auto& [name, bytes] : Peaks()) {
    std::printf("  %-22s %6.2f", name.c_str(), static_cast<double>(bytes) / (1 << 20));
    if (name.ends_with(" zip") || name.ends_with(" trivial")) {
      std::printf("\n");
      continue;
    }
    // A whole run's figure is that of zip, its child, when zip peaks higher.
    std::printf("   target < %ld   %s\n", kPeakAtMost >> 20, Verdict(bytes < kPeakAtMost));
  }
  PrintMachine();
  return 0;
}
