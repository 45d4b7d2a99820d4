// The built program as an operator runs it, each figure against what it cannot be faster than:
// a whole run on a 3 MB nodelist against zip alone on the same file; a search that misses in a
// large nodelist folder against a run that finds today's list at the first try; -ZapNL removing
// the old lists of such a folder against the same run without it; the start to the usage screen
// against a trivial C++ program.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"
#include "turns.h"

namespace orb::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNodelistBytes = 3 << 20;

// A nodelist of made-up nodes in the usual layout, varied like a real one so that it compresses
// about as well.
std::string SyntheticNodelist(std::size_t bytes) {
  static constexpr std::string_view kWords[] = {
      "Amber",   "Bay",   "Castle", "Delta", "Echo",  "Falcon", "Grove", "Harbor", "Iron",
      "Juniper", "Kite",  "Lake",   "Mill",  "North", "Oak",    "Pine",  "Quarry", "River",
      "Stone",   "Tower", "Union",  "Vale",  "West",  "York",   "Zenith"};
  static constexpr std::string_view kFlags[] = {"CM,XA,V34",   "XA,V32B,V42B", "CM,IBN,ITN",
                                                "XW,V32T,VFC", "MO,XX",        "CM,XA,H16"};
  std::uint64_t seed = 20250101;
  const auto next = [&seed](std::uint64_t range) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((seed >> 33) % range);
  };
  const auto word = [&] { return kWords[next(std::size(kWords))]; };
  std::string text = ";A FidoNet Nodelist made up for timing\r\n";
  int node = 0;
  while (text.size() < bytes) {
    if (next(40) == 0) {
      text += "Host," + std::to_string(100 + next(900)) + ",";
      node = 0;
    } else {
      text += "," + std::to_string(++node) + ",";
    }
    text.append(word()).append("_").append(word()).append("_BBS,");
    text.append(word()).append("_City,");
    text.append(word()).append("_").append(word()).append(",");
    text += "1-" + std::to_string(200 + next(800)) + "-" + std::to_string(100 + next(900)) + "-" +
            std::to_string(1000 + next(9000)) + ",";
    text += next(2) == 0 ? "9600," : "33600,";
    text.append(kFlags[next(std::size(kFlags))]).append("\r\n");
  }
  return text;
}

// Today's day of the year, as orb finds it on the clock.
int Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_yday + 1;
}

// A day of the year in three digits.
std::string DayText(int day) {
  const std::string digits = "00" + std::to_string(day);
  return digits.substr(digits.size() - 3);
}

std::string TodayText() {
  return DayText(Today());
}

// Puts a folder's time an hour back: the folder of a real node was written long before the
// morning's run.
void Settle(const fs::path& folder) {
  fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// What the nodelist folder D:\NL\ of a run folder holds.
struct Layout {
  std::size_t nodelist_bytes = 0;  // today's nodelist; none when 0
  std::size_t other_files = 0;     // files that are no nodelist, as years of a busy node leave
  bool archived = false;           // today's archive is made already: the run ends after -ZapNL
};

// A program folder with orb and ORB.CFG, a nodelist folder and an archive folder, under one
// folder mapped as drive D:.
class RunFolder {
 public:
  explicit RunFolder(const Layout& layout) : day_(TodayText()) {
    folder_.PutDirectory("PROG");
    folder_.PutDirectory("ARC");
    folder_.PutDirectory("NL");
    fs::copy_file(ORB_BINARY, folder_.path() / "PROG" / "orb");
    const auto pad = [](std::string text, std::size_t width) {
      text.resize(std::max(text.size(), width), ' ');
      return text + "\r\n";
    };
    folder_.Put("PROG/ORB.CFG", pad("D:\\NL\\", 40) + pad("D:\\ARC\\", 40) + pad("NODELIST", 8) +
                                    pad("ZIP", 3) + pad("", 30));
    if (layout.nodelist_bytes > 0) {
      folder_.Put("NL/NODELIST." + day_, SyntheticNodelist(layout.nodelist_bytes));
    }
    for (std::size_t i = 0; i < layout.other_files; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "NL/FILE%06zu.DAT", i);
      folder_.Put(name, "");
    }
    const char* path = std::getenv("PATH");
    environment_ = Environment({"ORB_DRIVE_D=" + folder_.Host(),
                                std::string("PATH=") + ORB_BUILD_DIR + ":" + (path ? path : "")});
    // An archive that holds today's list as it is, made by our pkzip: the run finds it Already
    // Compressed.
    if (layout.archived) {
      Run({{std::string(ORB_BUILD_DIR) + "/pkzip", Archive(), folder_.Host("NL/NODELIST." + day_)},
           environment_,
           folder_.Host()});
    }
    Settle(folder_.path() / "NL");
  }

  Command Orb(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), folder_.Host("PROG/orb"));
    return {arguments, environment_, folder_.Host()};
  }
  // What pkzip runs for orb: zip with the options it passes, on the same files.
  Command Zip() const {
    return {{"zip", "-j", Archive(), "--", folder_.Host("NL/NODELIST." + day_)},
            environment_,
            folder_.Host()};
  }
  Command Trivial() const { return {{ORB_TRIVIAL}, environment_, folder_.Host()}; }
  std::string Archive() const { return folder_.Host("ARC/NODELIST.Z" + day_.substr(1)); }
  // The nodelists of every other day before today, as a node that never ran -ZapNL keeps them,
  // relative to the run folder.
  static std::vector<std::string> OldLists() {
    std::vector<std::string> lists;
    for (int day = Today() - 1; day >= 1; day -= 2) lists.push_back("NL/NODELIST." + DayText(day));
    return lists;
  }
  // Puts back those a run removed, and sets the folder's time back again.
  std::size_t PutOldLists() const {
    const std::vector<std::string> lists = OldLists();
    for (const std::string& list : lists) {
      if (!fs::exists(folder_.path() / list)) folder_.Put(list, "old");
    }
    Settle(folder_.path() / "NL");
    return lists.size();
  }
  std::string Host(const std::string& relative) const { return folder_.Host(relative); }

 private:
  testing::TempFolder folder_;
  std::string day_;
  std::vector<std::string> environment_;
};

// The run folders, each made when a benchmark first needs it.
const RunFolder& Archiving() {
  static const RunFolder folder({kNodelistBytes, 0, false});
  return folder;
}
const RunFolder& Missing(std::size_t files) {
  static std::map<std::size_t, RunFolder> folders;
  return folders.try_emplace(files, Layout{0, files, false}).first->second;
}
const RunFolder& FoundAtOnce(std::size_t files) {
  static std::map<std::size_t, RunFolder> folders;
  return folders.try_emplace(files, Layout{1024, files, true}).first->second;
}

// A command that takes its turn: `prepare` runs first, outside the time taken. A measure without
// a command is `inside`, a part of a floor done in this process, which gives its seconds.
struct Measured {
  std::string name;
  Command command;
  std::function<void()> prepare;
  std::function<double()> inside;
};

// The commands take turns; each run's peak memory is kept under its name. `made` is the file
// each run must leave behind, if any.
void Pair(benchmark::State& state, const std::string& benchmark_name, const std::string& made,
          std::vector<Measured> commands) {
  bool failed = false;
  Turns turns;
  for (const Measured& each : commands) {
    turns.Add(each.name, [&, each] {
      if (each.prepare) each.prepare();
      if (each.inside) return each.inside();
      if (!made.empty()) fs::remove(made);
      const auto start = std::chrono::steady_clock::now();
      const long rss = Run(each.command);
      const double seconds = SecondsSince(start);
      if (rss < 0 || (!made.empty() && !fs::exists(made))) failed = true;
      Peaks()[benchmark_name + " " + each.name] =
          std::max(Peaks()[benchmark_name + " " + each.name], rss);
      return seconds;
    });
  }
  for (auto _ : state) turns.Iteration();
  if (failed) state.SkipWithError("a command failed");
  Results()[benchmark_name] = std::move(turns);
}

// What the floor of a search costs beyond a run that finds at once: one read through the
// folder, entry by entry, keeping nothing.
Measured FolderRead(const std::string& folder) {
  return {"read", {}, {}, [folder] {
            const auto start = std::chrono::steady_clock::now();
            DIR* stream = opendir(folder.c_str());
            std::size_t entries = 0;
            while (stream != nullptr && readdir(stream) != nullptr) ++entries;
            if (stream != nullptr) closedir(stream);
            benchmark::DoNotOptimize(entries);
            return SecondsSince(start);
          }};
}

void WholeRun(benchmark::State& state) {
  const RunFolder& folder = Archiving();
  // pkzip holds the whole list, so a run's memory goal is the list's size and more.
  Sizes()["Run list"] = static_cast<long>(kNodelistBytes);
  Pair(state, "Run", folder.Archive(),
       {{"orb", folder.Orb({}), {}, {}}, {"zip", folder.Zip(), {}, {}}});
}

void StartToUsage(benchmark::State& state) {
  const RunFolder& folder = Archiving();
  Pair(state, "Start", "",
       {{"orb_usage", folder.Orb({"?"}), {}, {}}, {"trivial", folder.Trivial(), {}, {}}});
}

// Every day back to 1 January tried in a folder that holds no nodelist, against the first try
// finding today's; and the floor's part: one read through the folder.
void MissSearch(benchmark::State& state) {
  const auto files = static_cast<std::size_t>(state.range(0));
  const RunFolder& missing = Missing(files);
  const RunFolder& found = FoundAtOnce(files);
  state.counters["tries"] = Today();
  Command miss = missing.Orb({});
  miss.status = 10;  // no nodelist
  Pair(state, "Miss" + std::to_string(files), "",
       {{"miss", miss, {}, {}},
        {"first_try", found.Orb({}), {}, {}},
        FolderRead(missing.Host("NL"))});
}

// -ZapNL removing the nodelists of every other day before today, against the same run without
// it; today's archive is there, so both runs end once the old lists are seen to. The floor's
// parts: one read through the folder, and the deletions themselves.
void ZapOldLists(benchmark::State& state) {
  const auto files = static_cast<std::size_t>(state.range(0));
  const RunFolder& folder = FoundAtOnce(files);
  const auto put_back = [&folder] { folder.PutOldLists(); };
  state.counters["lists"] = static_cast<double>(folder.PutOldLists());
  const auto deletions = [&folder] {
    std::vector<std::string> lists;
    for (const std::string& list : RunFolder::OldLists()) lists.push_back(folder.Host(list));
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& list : lists) unlink(list.c_str());
    return SecondsSince(start);
  };
  Pair(state, "ZapNL" + std::to_string(files), "",
       {{"zap", folder.Orb({"-ZapNL"}), put_back, {}},
        {"no_zap", folder.Orb({}), put_back, {}},
        FolderRead(folder.Host("NL")),
        {"deletions", {}, put_back, deletions}});
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Run", WholeRun)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(6.0);
  benchmark::RegisterBenchmark("Start", StartToUsage)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(3.0);
  for (const int files : {100, 10'000, 100'000, 1'000'000}) {
    benchmark::RegisterBenchmark("Miss", MissSearch)
        ->Arg(files)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("ZapNL", ZapOldLists)
        ->Arg(files)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3.0);
  }
  return true;
}();

}  // namespace
}  // namespace orb::bench
