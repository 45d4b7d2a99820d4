// The hand-off batch written as a run writes it, on the real file services: a hidden file beside
// it, its bytes, the sync that makes them durable, the rename into place (which syncs the
// folder). Against the same save without the file's sync, and the folder's sync alone, to tell
// what share of the write the syncs take.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fake_host.h"
#include "run/archive_step.h"
#include "turns.h"

namespace orb::bench {
namespace {

// The steps of DosFiles::ReplaceFile, the sync of the file's bytes taken or left out. False when
// a step failed.
bool Save(host::FileServices& files, const std::string& name, const std::string& bytes,
          bool synced) {
  std::string temporary;
  const host::DosResult<host::FileHandle> file = files.CreateTemporary(name, temporary);
  if (!file.ok()) return false;
  bool saved = files.Write(file.value, bytes) == host::kOk;
  if (synced && saved) saved = files.Commit(file.value) == host::kOk;
  saved = files.Close(file.value) == host::kOk && saved;
  return saved && files.Rename(temporary, name) == host::kOk;
}

void Batch(benchmark::State& state) {
  testing::TempFolder folder;
  posix::PosixFiles files(testing::DriveDAt(folder.Host()));
  const std::string name = "D:\\" + std::string(run::HANDOFF_BATCH_NAME);
  const std::string bytes = run::HandoffBatch("NODELIST.356", "NODELIST.Z56");
  bool failed = false;
  const auto save = [&](bool synced) {
    return [&, synced] {
      const auto start = std::chrono::steady_clock::now();
      failed = !Save(files, name, bytes, synced) || failed;
      return SecondsSince(start);
    };
  };
  Turns turns;
  turns.Add("save", save(true));
  turns.Add("unsynced", save(false));
  turns.Add("folder_sync", [&] {
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(folder.Host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    failed = fd < 0 || fsync(fd) != 0 || failed;
    if (fd >= 0) close(fd);
    return SecondsSince(start);
  });
  for (auto _ : state) turns.Iteration();
  if (failed) state.SkipWithError("a save failed");
  Results()["Batch"] = std::move(turns);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Batch", Batch)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(2.0);
  return true;
}();

}  // namespace
}  // namespace orb::bench
