// pkzip and pkpak against the archivers they stand in for, on made-up nodelists of 200 KB, 3 and
// 6 MB in the real format of two generators (scripts/make-nodelist, and second_nodelist.h, whose
// names end in "2nd"): pkzip at its default and at -ex against zip -j and zip -9 -j, with
// pkzip-zlib (the same sources deflating with zlib, as the Windows build once did) beside them;
// pkpak with ORB's default options (-OC: up to crunching) and without them (up to squashing)
// against arc a and arc aq (squashing). Each command's time, archive size and peak memory, in the
// same turns.
// And the list added to an old archive that holds 300 MiB of zeros (made by zip -j and arc a):
// the peak memory of an update stays near the list's size, whatever the old archive holds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "second_nodelist.h"
#include "temp_folder.h"
#include "turns.h"

namespace orb::bench {
namespace {

namespace fs = std::filesystem;

// make-nodelist writes about 68 bytes a node.
constexpr std::size_t kBytesPerNode = 68;

struct Archiver {
  std::string name;
  std::vector<std::string> arguments;  // the archive and the nodelist follow
  std::string archive;                 // its name in the folder
};

// A folder with the nodelist NODELIST.123 of about `bytes` bytes, of the project's generator or of
// the second one.
class ListFolder {
 public:
  explicit ListFolder(std::size_t bytes, bool second = false) {
    environment_ = Environment({});
    if (second) {
      folder_.Put("NODELIST.123", SecondNodelist(bytes));
      return;
    }
    const std::string command =
        "sh '" + std::string(ORB_SOURCE_DIR) + "/scripts/make-nodelist' 2026 123 " +
        std::to_string(bytes / kBytesPerNode) + " >'" + folder_.Host("NODELIST.123") + "'";
    if (std::system(command.c_str()) != 0) folder_.Put("NODELIST.123", "");
  }
  std::string Host(const std::string& name) const { return folder_.Host(name); }
  long ListSize() const {
    return static_cast<long>(fs::file_size(folder_.path() / "NODELIST.123"));
  }
  Command For(const Archiver& archiver) const {
    std::vector<std::string> arguments = archiver.arguments;
    arguments.push_back(archiver.archive);
    arguments.push_back("NODELIST.123");
    return {arguments, environment_, folder_.Host()};
  }

 private:
  testing::TempFolder folder_;
  std::vector<std::string> environment_;
};

// The benchmark's name for a list of `kilobytes` of the generator `second` chooses: Zip200KB,
// Zip3MB, Arc6MB2nd.
std::string Named(const std::string& kind, const benchmark::State& state) {
  const auto kilobytes = state.range(0);
  const std::string size =
      kilobytes < 1000 ? std::to_string(kilobytes) + "KB" : std::to_string(kilobytes / 1000) + "MB";
  return kind + size + (state.range(1) != 0 ? "2nd" : "");
}

void Compare(benchmark::State& state, const std::string& benchmark_name,
             const std::vector<Archiver>& archivers) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) * 1'000;
  const ListFolder folder(bytes, state.range(1) != 0);
  Sizes()[benchmark_name + " list"] = folder.ListSize();
  bool failed = folder.ListSize() == 0;
  Turns turns;
  for (const Archiver& archiver : archivers) {
    turns.Add(archiver.name, [&, archiver] {
      const std::string archive = folder.Host(archiver.archive);
      fs::remove(archive);
      const auto start = std::chrono::steady_clock::now();
      const long rss = Run(folder.For(archiver));
      const double seconds = SecondsSince(start);
      std::error_code error;
      const auto size = static_cast<long>(fs::file_size(archive, error));
      if (rss < 0 || error) failed = true;
      const std::string key = benchmark_name + " " + archiver.name;
      Peaks()[key] = std::max(Peaks()[key], rss);
      Sizes()[key] = error ? -1 : size;
      return seconds;
    });
  }
  for (auto _ : state) turns.Iteration();
  if (failed) state.SkipWithError("an archiver failed");
  Results()[benchmark_name] = std::move(turns);
}

std::string Built(const std::string& program) {
  return std::string(ORB_BUILD_DIR) + "/" + program;
}

void Zip(benchmark::State& state) {
  Compare(state, Named("Zip", state),
          {{"pkzip", {Built("pkzip")}, "A.ZIP"},
           {"pkzip_ex", {Built("pkzip"), "-ex"}, "B.ZIP"},
           {"zip", {"zip", "-j"}, "C.ZIP"},
           {"zip9", {"zip", "-9", "-j"}, "D.ZIP"},
           {"zlib", {Built("pkzip-zlib")}, "E.ZIP"},
           {"zlib_ex", {Built("pkzip-zlib"), "-ex"}, "F.ZIP"}});
}

void Arc(benchmark::State& state) {
  Compare(state, Named("Arc", state),
          {{"pkpak", {Built("pkpak"), "-OC", "-A"}, "A.ARC"},
           {"pkpak_squash", {Built("pkpak")}, "B.ARC"},
           {"arc", {"arc", "a"}, "C.ARC"},
           {"arc_squash", {"arc", "aq"}, "D.ARC"}});
}

void UpdateOfZeros(benchmark::State& state) {
  const ListFolder folder(static_cast<std::size_t>(state.range(0)) * 1'000'000);
  const std::string zeros = folder.Host("ZEROS.BIN");
  const std::string make = "head -c 314572800 /dev/zero >'" + zeros + "' && cd '" +
                           folder.Host("") + "' && zip -q -j OLD.ZIP ZEROS.BIN && arc a OLD.ARC " +
                           "ZEROS.BIN >/dev/null && rm ZEROS.BIN";
  bool failed = std::system(make.c_str()) != 0;
  const std::string name = "Update" + std::to_string(state.range(0)) + "MB";
  Sizes()[name + " list"] = folder.ListSize();
  Turns turns;
  for (const Archiver& archiver : std::vector<Archiver>{{"pkzip", {Built("pkzip")}, "A.ZIP"},
                                                        {"pkpak", {Built("pkpak")}, "A.ARC"}}) {
    turns.Add(archiver.name, [&, archiver] {
      const std::string archive = folder.Host(archiver.archive);
      std::error_code error;
      fs::copy_file(folder.Host(archiver.name == "pkzip" ? "OLD.ZIP" : "OLD.ARC"), archive,
                    fs::copy_options::overwrite_existing, error);
      const auto start = std::chrono::steady_clock::now();
      const long rss = Run(folder.For(archiver));
      const double seconds = SecondsSince(start);
      if (rss < 0 || error) failed = true;
      const std::string key = name + " " + archiver.name;
      Peaks()[key] = std::max(Peaks()[key], rss);
      Sizes()[key] = static_cast<long>(fs::file_size(archive, error));
      return seconds;
    });
  }
  for (auto _ : state) turns.Iteration();
  if (failed) state.SkipWithError("an update failed");
  Results()[name] = std::move(turns);
}

const bool kRegistered = [] {
  for (const int second : {0, 1}) {
    for (const int kilobytes : {200, 3000, 6000}) {
      benchmark::RegisterBenchmark("Zip", Zip)
          ->Args({kilobytes, second})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(5.0);
      benchmark::RegisterBenchmark("Arc", Arc)
          ->Args({kilobytes, second})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(5.0);
    }
  }
  benchmark::RegisterBenchmark("UpdateOfZeros", UpdateOfZeros)
      ->Arg(3)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(5.0);
  return true;
}();

}  // namespace
}  // namespace orb::bench
