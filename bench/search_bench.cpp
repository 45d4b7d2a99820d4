// The miss search: 366 tries (31 December of a leap year down to 1 January) in a nodelist
// folder of 10,000 files that holds none of the names tried, against plain stat calls.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "run/nodelist_locator.h"
#include "text/console.h"
#include "turns.h"

namespace orb::bench {
namespace {

constexpr int kFiles = 10'000;
constexpr int kTries = 366;

// What years of a busy node leave behind: diffs, archives of lists and diffs, other files.
std::vector<std::string> FolderNames(bool lower_case) {
  std::vector<std::string> names;
  char name[32];
  for (int day = 1; day <= kTries; ++day) {
    std::snprintf(name, sizeof name, "NODEDIFF.%03d", day);
    names.emplace_back(name);
  }
  for (const char* base : {"NODELIST", "NODEDIFF"}) {
    for (const char kind : {'Z', 'A'}) {
      for (int day = 0; day < 100; ++day) {
        std::snprintf(name, sizeof name, "%s.%c%02d", base, kind, day);
        names.emplace_back(name);
      }
    }
  }
  for (int i = 0; names.size() < kFiles; ++i) {
    std::snprintf(name, sizeof name, "FILE%04d.DAT", i);
    names.emplace_back(name);
  }
  if (lower_case) {
    for (std::string& each : names) {
      for (char& c : each) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return names;
}

// A drive folder with NL\ in it, filled when a benchmark first needs it. Its time is set an hour
// back: the folder of a real node was written long before the morning's search.
class NodelistFolder {
 public:
  explicit NodelistFolder(bool lower_case) {
    folder_.PutDirectory("NL");
    for (const std::string& name : FolderNames(lower_case)) folder_.Put("NL/" + name, "");
    std::filesystem::last_write_time(
        folder_.path() / "NL",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  std::string Host(const std::string& relative = "") const { return folder_.Host(relative); }

  static const NodelistFolder& Exact() {
    static const NodelistFolder folder(false);
    return folder;
  }
  static const NodelistFolder& Lower() {
    static const NodelistFolder folder(true);
    return folder;
  }

 private:
  testing::TempFolder folder_;
};

// The locator on real files, with the clock and the screen faked as the tests fake them.
class SearchHost {
 public:
  explicit SearchHost(const NodelistFolder& folder) : files_(testing::DriveDAt(folder.Host())) {
    clock_.rtc_date = {0x19, 0x96, 0x12, 0x31, false};  // day 366
    config_.nodelist_path = "D:\\NL\\";
    config_.nodelist_name = "NODELIST";
  }
  // True when the search found nothing, as it must here.
  bool MissSearch() {
    console_.Locate(1, 1);
    run::RunState run;
    return !run::LocateNodelist(console_, clock_, traps_, files_, config_, run) &&
           run.day_number == 0;
  }

 private:
  posix::PosixFiles files_;
  testing::FakeClock clock_;
  dos::TrapDispatcher traps_{[](const dos::Failure&) {}};
  host::VideoMemory video_;
  testing::FakeDisplay display_;
  text::Console console_{video_, display_};
  config::Config config_;
};

// Five measures take turns: the floor, then each folder searched by new file services (as in
// one run of the program, which reads the folder once) and by file services that searched it
// before (the listing reused).
void Search(benchmark::State& state) {
  const NodelistFolder& exact = NodelistFolder::Exact();
  const NodelistFolder& lower = NodelistFolder::Lower();
  std::vector<std::string> paths;
  for (int day = kTries; day >= 1; --day) {
    char name[32];
    std::snprintf(name, sizeof name, "NODELIST.%03d", day);
    paths.push_back(exact.Host("NL/") + name);
  }
  bool missed = true;
  const auto cold = [&](const NodelistFolder& folder) {
    return [&] {
      const auto host = std::make_unique<SearchHost>(folder);
      const auto start = std::chrono::steady_clock::now();
      missed = host->MissSearch() && missed;
      return SecondsSince(start);
    };
  };
  const auto warm = [&](SearchHost& host) {
    host.MissSearch();
    return [&] {
      const auto start = std::chrono::steady_clock::now();
      missed = host.MissSearch() && missed;
      return SecondsSince(start);
    };
  };
  SearchHost exact_host(exact);
  SearchHost lower_host(lower);
  Turns turns;
  turns.Add("stat", [&] {
    const auto start = std::chrono::steady_clock::now();
    int found = 0;
    for (const std::string& path : paths) {
      struct stat status {};
      found += stat(path.c_str(), &status) == 0;
    }
    missed = found == 0 && missed;
    return SecondsSince(start);
  });
  turns.Add("exact_cold", cold(exact));
  turns.Add("lower_cold", cold(lower));
  turns.Add("exact_warm", warm(exact_host));
  turns.Add("lower_warm", warm(lower_host));
  for (auto _ : state) turns.Iteration();
  if (!missed) state.SkipWithError("a search found a nodelist");
  Results()["Search"] = std::move(turns);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Search", Search)->Unit(benchmark::kMillisecond)->MinTime(3.0);
  return true;
}();

}  // namespace
}  // namespace orb::bench
