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

using orb::bench::Calls;
using orb::bench::Peaks;
using orb::bench::Results;
using orb::bench::Sizes;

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
    {"Miss100", "miss", "first_try", 1.5, {"read"}},
    {"Miss10000", "miss", "first_try", 1.5, {"read"}},
    {"Miss100000", "miss", "first_try", 1.5, {"read"}},
    {"Miss1000000", "miss", "first_try", 1.5, {"read"}},
    {"ZapNL100", "zap", "no_zap", 1.5, {"read", "deletions"}},
    {"ZapNL10000", "zap", "no_zap", 1.5, {"read", "deletions"}},
    {"ZapNL100000", "zap", "no_zap", 1.5, {"read", "deletions"}},
    {"ZapNL1000000", "zap", "no_zap", 1.5, {"read", "deletions"}},
    {"Run", "orb", "zip", 1.05},
    {"Start", "orb_usage", "trivial", 1.5},
};

// The archivers' sizes and times against the archivers they stand in for; at_most 0: shown
// without a goal.
struct Figure {
  std::string benchmark;
  const char* measured;
  const char* against;
  double at_most;
};

// The archivers' benchmarks: three sizes of each of the two generators' lists.
std::vector<std::string> ListsOf(const std::string& kind) {
  std::vector<std::string> names;
  for (const char* second : {"", "2nd"}) {
    for (const char* size : {"200KB", "3MB", "6MB"}) names.push_back(kind + size + second);
  }
  return names;
}

std::vector<Figure> SizeFigures() {
  std::vector<Figure> figures;
  for (const std::string& zip : ListsOf("Zip")) {
    figures.insert(figures.end(), {{zip, "pkzip", "zip", 1.0},
                                   {zip, "pkzip", "zip9", 0},
                                   {zip, "pkzip_ex", "zip9", 0.95},
                                   {zip, "zlib", "zip", 0},
                                   {zip, "zlib_ex", "zip9", 0}});
  }
  for (const std::string& arc : ListsOf("Arc")) {
    figures.insert(figures.end(), {{arc, "pkpak", "arc", 0.975},
                                   {arc, "pkpak_squash", "arc_squash", 0.985},
                                   {arc, "pkpak_squash", "arc", 0}});
  }
  return figures;
}

std::vector<Figure> TimeFigures() {
  std::vector<Figure> figures;
  for (const std::string& zip : ListsOf("Zip")) {
    figures.insert(figures.end(), {{zip, "pkzip", "zip", 0.5},
                                   {zip, "pkzip", "zip9", 0},
                                   {zip, "pkzip_ex", "zip9", 0},
                                   {zip, "zlib", "zip", 0},
                                   {zip, "zlib_ex", "zip9", 0}});
  }
  for (const std::string& arc : ListsOf("Arc")) {
    figures.insert(figures.end(), {{arc, "pkpak", "arc", 1.0},
                                   {arc, "pkpak_squash", "arc_squash", 3.0},
                                   {arc, "pkpak_squash", "arc", 0}});
  }
  return figures;
}

constexpr long kPeakAtMost = 4L << 20;  // bytes, as the peaks are counted
// A folder of a million names is kept by their hashes, 4 MiB of them.
constexpr long kMillionNamesPeakAtMost = 8L << 20;
// An archiver may hold the whole list, and this much more.
constexpr long kArchiverPeakAbove = 4L << 20;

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
  std::printf("\nArchive sizes (bytes, and the ratio):\n");
  for (const Figure& figure : SizeFigures()) {
    if (!Sizes().contains(figure.benchmark + " " + figure.measured)) continue;
    const long measured = Sizes()[figure.benchmark + " " + figure.measured];
    const long against = Sizes()[figure.benchmark + " " + figure.against];
    const double ratio = static_cast<double>(measured) / static_cast<double>(against);
    std::printf("  %-12s %-12s / %-10s %9ld / %9ld = %5.3f", figure.benchmark.c_str(),
                figure.measured, figure.against, measured, against, ratio);
    if (figure.at_most > 0) {
      std::printf("   target <= %.3f   %s", figure.at_most, Verdict(ratio <= figure.at_most));
    }
    std::printf("\n");
  }
  std::printf("\nArchivers' times (median of the ratios within each turn):\n");
  for (const Figure& figure : TimeFigures()) {
    const auto turns = Results().find(figure.benchmark);
    if (turns == Results().end()) continue;
    const double ratio = turns->second.MedianRatio(figure.measured, figure.against);
    std::printf("  %-12s %-12s / %-10s %6.2f (%.1f ms / %.1f ms)", figure.benchmark.c_str(),
                figure.measured, figure.against, ratio, turns->second.Median(figure.measured) * 1e3,
                turns->second.Median(figure.against) * 1e3);
    if (figure.at_most > 0) {
      std::printf("   target <= %.2f   %s", figure.at_most, Verdict(ratio <= figure.at_most));
    }
    std::printf("\n");
  }
  // The syncs' share of the batch write: the file's is what a save without it saves; the
  // folder's, in the rename of both saves, is timed alone.
  if (const auto batch = Results().find("Batch"); batch != Results().end()) {
    const double file_share = 1 - batch->second.MedianRatio("unsynced", "save");
    const double folder_share = batch->second.MedianRatio("folder_sync", "save");
    std::printf("\nThe batch write (%.3f ms): the file's sync %.0f %%, the folder's %.0f %%\n",
                batch->second.Median("save") * 1e3, file_share * 100, folder_share * 100);
  }
  if (!Calls().empty()) {
    std::printf("\nSystem calls per try (traced; target <= 3 just after a file arrived):\n");
    for (const auto& [name, calls] : Calls()) {
      std::printf("  %-30s %6.2f\n", name.c_str(), calls);
    }
  }
  // wait4 gives the largest of the child and of the children it waited for.
  std::printf("\nPeak memory (max RSS of the child and its children), MiB:\n");
  for (const auto& [name, bytes] : Peaks()) {
    std::printf("  %-22s %6.2f", name.c_str(), static_cast<double>(bytes) / (1 << 20));
    if (name.ends_with(" zip") || name.ends_with(" zip9") || name.ends_with(" arc") ||
        name.ends_with(" arc_squash") || name.ends_with(" trivial")) {
      std::printf("\n");
      continue;
    }
    // An archiver's goal, and a whole run's, is its list's size and a few MiB.
    const std::string benchmark = name.substr(0, name.find(' '));
    if (const auto list = Sizes().find(benchmark + " list"); list != Sizes().end()) {
      const long limit = list->second + kArchiverPeakAbove;
      std::printf("   list %.2f + %.2f   target < list + %ld   %s\n",
                  static_cast<double>(list->second) / (1 << 20),
                  static_cast<double>(bytes - list->second) / (1 << 20), kArchiverPeakAbove >> 20,
                  Verdict(bytes < limit));
      continue;
    }
    // A whole run's figure is that of zip, its child, when zip peaks higher.
    const long at_most = benchmark.ends_with("1000000") ? kMillionNamesPeakAtMost : kPeakAtMost;
    std::printf("   target < %ld   %s\n", at_most >> 20, Verdict(bytes < at_most));
  }
  PrintMachine();
  return 0;
}
