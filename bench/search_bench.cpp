// The miss search: 366 tries (31 December of a leap year down to 1 January) in a nodelist
// folder of 10,000 files that holds none of the names tried, against plain stat calls; and the
// system calls a try makes, in a settled folder and in one a file just arrived in, of 10,000
// names and of a million.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "counted_calls.h"
#include "fake_host.h"
#include "run/nodelist_locator.h"
#include "text/console.h"
#include "turns.h"

namespace orb::bench {
namespace {

constexpr int kFiles = 10'000;
constexpr int kTries = 366;

// What years of a busy node leave behind: diffs, archives of lists and diffs, other files;
// `files` in all.
std::vector<std::string> FolderNames(bool lower_case, int files = kFiles) {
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
  for (int i = 0; names.size() < static_cast<std::size_t>(files); ++i) {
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

// Puts a folder's time an hour back: the folder of a real node was written long before the
// morning's search.
void SetAnHourBack(const std::filesystem::path& folder) {
  std::filesystem::last_write_time(
      folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

// A drive folder with NL\ in it (or the folder given), filled when a benchmark first needs it,
// and settled.
class NodelistFolder {
 public:
  explicit NodelistFolder(bool lower_case, std::string nodelist = "NL/", int files = kFiles)
      : nodelist_(std::move(nodelist)) {
    folder_.PutDirectory(nodelist_);
    for (const std::string& name : FolderNames(lower_case, files)) {
      folder_.Put(nodelist_ + name, "");
    }
    SetAnHourBack(folder_.path() / nodelist_);
  }
  std::string Host(const std::string& relative = "") const { return folder_.Host(relative); }
  // A file comes into the nodelist folder, as the mailer leaves one; the folder has just changed.
  void Arrive() const { folder_.Put(nodelist_ + "ARRIVED." + std::to_string(++arrivals_), ""); }
  void Settle() const { SetAnHourBack(folder_.path() / nodelist_); }
  // Setting the time back is a change too: its change time is now. Waits until that is more
  // than a tick back, as for a folder nothing happened to since long before the run.
  void WaitUntilStill() const {
    const std::string path = folder_.Host(nodelist_);
    for (;;) {
      struct stat status {};
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      if (stat(path.c_str(), &status) != 0 || now.tv_sec - status.st_ctim.tv_sec > 3) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  static const NodelistFolder& Exact() {
    static const NodelistFolder folder(false);
    return folder;
  }
  static const NodelistFolder& Lower() {
    static const NodelistFolder folder(true);
    return folder;
  }
  // Reached through a few folders, as D:\TMP\FIDO\NL\.
  static const NodelistFolder& Deep() {
    static const NodelistFolder folder(false, "TMP/FIDO/NL/");
    return folder;
  }
  // The same of a million names, as a hub's inbound may hold.
  static const NodelistFolder& DeepMillion() {
    static const NodelistFolder folder(false, "TMP/FIDO/NL/", 1'000'000);
    return folder;
  }

 private:
  testing::TempFolder folder_;
  std::string nodelist_;
  mutable int arrivals_ = 0;
};

// The locator on real files, with the clock and the screen faked as the tests fake them.
class SearchHost {
 public:
  // On 31 December of a leap year, day 366, unless `new_year` puts the clock on 1 January.
  explicit SearchHost(const NodelistFolder& folder, const char* nodelist_path = "D:\\NL\\",
                      bool new_year = false)
      : files_(testing::DriveDAt(folder.Host())) {
    clock_.rtc_date = {0x19, 0x96, 0x12, 0x31, false};
    if (new_year) clock_.rtc_date = {0x19, 0x96, 0x01, 0x01, false};
    config_.nodelist_path = nodelist_path;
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

// The system calls of one try, traced: a whole search (366 tries) by new file services, less one
// of a single try (1 January), over the 365 tries between. `arrive` puts a file into the folder
// just before each search, as a mailer does right before a run; otherwise the folder is settled.
double CallsPerTry(bool arrive, const NodelistFolder& folder = NodelistFolder::Deep()) {
  const auto count = [&](bool new_year) {
    if (arrive) {
      folder.Arrive();
    } else {
      folder.Settle();
      folder.WaitUntilStill();
    }
    std::unique_ptr<SearchHost> host;
    return testing::CountedCalls(
        [&] { host = std::make_unique<SearchHost>(folder, "D:\\TMP\\FIDO\\NL\\", new_year); },
        [&] {
          if (!host->MissSearch()) _exit(1);
        });
  };
  const long whole = count(false);
  const long one = count(true);
  if (whole < 0 || one < 0) return -1;
  return static_cast<double>(whole - one) / (kTries - 1);
}

void SearchCalls(benchmark::State& state) {
  for (auto _ : state) {
    Calls()["search, settled folder"] = CallsPerTry(false);
    Calls()["search, a file just arrived"] = CallsPerTry(true);
    Calls()["search, settled, 1M names"] = CallsPerTry(false, NodelistFolder::DeepMillion());
    Calls()["search, arrived, 1M names"] = CallsPerTry(true, NodelistFolder::DeepMillion());
  }
  if (std::any_of(Calls().begin(), Calls().end(), [](const auto& row) { return row.second < 0; })) {
    state.SkipWithError("the search could not be traced");
  }
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Search", Search)->Unit(benchmark::kMillisecond)->MinTime(3.0);
  benchmark::RegisterBenchmark("SearchCalls", SearchCalls)->Iterations(1);
  return true;
}();

}  // namespace
}  // namespace orb::bench
