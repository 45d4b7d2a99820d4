#include "handoff_run.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "dos/dos_names.h"
#include "dos/failures.h"
#include "handoff_check.h"
#include "run/archive_step.h"

namespace orb::handoff {

namespace {

constexpr std::string_view kMe = "orbmaint-run";
constexpr std::string_view kDoneSuffix = ".done";
// The lock and the claim are orb's own names (run/handoff_batch.h), in the batch's folder.
constexpr std::string_view kLockName = run::HANDOFF_LOCK_NAME;
constexpr std::string_view kClaimName = run::HANDOFF_CLAIM_NAME;
constexpr std::string_view kClaimExtension = ".RUN";
// How long a run of orb may hold the lock before the runner gives up for today: as long as a run
// waits for a hand-off.
constexpr int kLockWaitMilliseconds = run::HANDOFF_WAIT_MILLISECONDS;

constexpr std::string_view kUsageText =
    "usage: orbmaint-run [--site DIR] [--config FILE] [--batch FILE] [--maint PROGRAM]\n"
    "  --site DIR       the site folder, whose ORB.CFG names the folders (default: .)\n"
    "  --config FILE    the settings file (default: ORB.CFG in the site folder)\n"
    "  --batch FILE     the hand-off batch (default: ZUZIROD.UDO in the current directory)\n"
    "  --maint PROGRAM  the maintenance program (default: ORBMaint.BAT or ORBMaint,\n"
    "                   in the current directory or on PATH, ignoring case)\n";

std::optional<Options> ParseArguments(int argc, char** argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    std::optional<std::string> value;
    if (const std::size_t equals = word.find('='); word.starts_with("--") && equals != word.npos) {
      value = word.substr(equals + 1);
      word.resize(equals);
    }
    std::optional<std::string>* target = nullptr;
    if (word == "--site") {
      target = &options.site;
    } else if (word == "--config") {
      target = &options.config;
    } else if (word == "--batch") {
      target = &options.batch;
    } else if (word == "--maint") {
      target = &options.maint;
    } else {
      error = "unknown argument: " + word;
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 == argc) {
        error = word + " needs a value";
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (value->empty()) {
      error = word + " needs a value";
      return std::nullopt;
    }
    *target = std::move(value);
  }
  if (options.batch) {
    const std::filesystem::path batch(*options.batch);
    if (dos::EqualsIgnoringCase(batch.extension().string(), kClaimExtension) ||
        dos::EqualsIgnoringCase(batch.filename().string(), kLockName)) {
      error = "--batch " + *options.batch + ": that name is the hand-off's own claim or lock";
      return std::nullopt;
    }
  }
  return options;
}

// The hand-off's lock: its host path for messages, and the DOS names that Files() takes.
struct LockPlace {
  std::string lock;
  std::string lock_dos;
  std::string folder_dos;  // "" for the current directory, else ending in a backslash
};

// Where the hand-off's files are, as host paths.
struct Places {
  std::string batch;
  std::string claim;
  std::string done;
  std::string folder_dos;
};

// The lock is in the batch's folder: the current directory unless the batch is named.
LockPlace FindLock(const Options& options, RunnerHost& host) {
  LockPlace place{std::string(kLockName), std::string(kLockName), ""};
  if (!options.batch) return place;
  const std::filesystem::path folder = std::filesystem::path(*options.batch).parent_path();
  if (folder.empty()) return place;
  place.folder_dos = host.DosName(folder.string()) + "\\";
  place.lock = (folder / kLockName).string();
  place.lock_dos = place.folder_dos + std::string(kLockName);
  return place;
}

// The default batch and its claim are found in the current directory ignoring case, as orb
// finds the batch; a named batch is taken as it is spelt, its claim beside it under its name
// with the extension RUN.
Places FindPlaces(const Options& options, const LockPlace& lock, RunnerHost& host) {
  Places places;
  places.folder_dos = lock.folder_dos;
  if (options.batch) {
    places.batch = *options.batch;
    places.claim =
        std::filesystem::path(*options.batch).replace_extension(kClaimExtension).string();
  } else {
    host::FileServices& files = host.Files();
    const auto found = [&files](std::string_view dos_name) {
      const auto path = files.HostPath(dos_name);
      return path.ok() ? path.value : std::string(dos_name);
    };
    places.batch = found(orb::run::HANDOFF_BATCH_NAME);
    places.claim = found(kClaimName);
  }
  places.done = places.batch + std::string(kDoneSuffix);
  return places;
}

// A rename of the hand-off's files, synced with its folder before anything further is done: a
// power cut after it never brings the earlier name back. The reason when either fails.
std::string RenameDurably(RunnerHost& host, const Places& places, const std::string& from,
                          const std::string& to) {
  if (std::string why = host.Rename(from, to); !why.empty()) return why;
  if (const host::DosError error = host.Files().MakeFolderDurable(places.folder_dos);
      error != host::kOk) {
    return "the folder cannot be synced: " + std::string(dos::FailureText(error));
  }
  return "";
}

// Runs the program of a claimed batch and marks the claim done when it succeeds. When it fails
// or cannot start, the claim goes back to the batch's name when `give_back`, else it stays for
// the next runner's retry.
Status RunClaimed(RunnerHost& host, const Places& places, const Checked& checked, bool retry,
                  bool give_back) {
  Say("running " + checked.maint + " " + checked.nodelist + " " + checked.archive);
  std::fflush(stdout);
  std::fflush(stderr);
  const MaintEnd end = host.RunProgram(checked.maint, checked.nodelist, checked.archive, retry);
  if (!end.succeeded) {
    const std::string kept = give_back ? "batch kept" : "claim kept for the next run";
    std::string why = !end.started ? "cannot execute " + checked.maint + ": " + end.how
                                   : checked.maint + " failed (" + end.how + ")";
    if (give_back) {
      if (const std::string not_back = RenameDurably(host, places, places.claim, places.batch);
          !not_back.empty()) {
        Refuse(kNotMarked, "cannot rename " + places.claim + " back to " + places.batch + ": " +
                               not_back + "; the next run hands it on again as a retry");
      }
    }
    return static_cast<Status>(Refuse(end.started ? kMaintFailed : kNoMaint, why + "; " + kept));
  }
  if (const std::string why = RenameDurably(host, places, places.claim, places.done);
      !why.empty()) {
    return static_cast<Status>(
        Refuse(kNotMarked, "cannot mark " + places.claim + " done as " + places.done + ": " + why +
                               "; the next run hands it on again as a retry"));
  }
  Say("done; the batch is now " + places.done);
  return kDone;
}

// A claim that a dead runner left: handed on again, flagged as a retry for the program.
Status RetryClaim(RunnerHost& host, const Places& places, const Options& options) {
  Say(places.claim +
      " was claimed by a runner that ended before marking it done; handing it on again with "
      "ORB_HANDOFF_RETRY=1");
  Status status = kDone;
  const std::optional<Checked> checked = CheckBatch(places.claim, options, host, status);
  if (!checked) return status;
  return RunClaimed(host, places, *checked, true, false);
}

// Today's batch: checked, claimed, handed on, then marked done or given back.
Status HandOnBatch(RunnerHost& host, const Places& places, const Options& options) {
  Status status = kDone;
  const std::optional<Checked> checked = CheckBatch(places.batch, options, host, status);
  if (!checked) return status;
  if (const std::string why = RenameDurably(host, places, places.batch, places.claim);
      !why.empty()) {
    // A rename that was made, with a folder that would not sync, is taken back.
    if (host.Missing(places.batch)) host.Rename(places.claim, places.batch);
    return static_cast<Status>(Refuse(kNotMarked, "cannot claim " + places.batch + " as " +
                                                      places.claim + ": " + why + "; batch kept"));
  }
  return RunClaimed(host, places, *checked, false, true);
}

}  // namespace

int Run(int argc, char** argv, RunnerHost& host) {
  std::string error;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsageText.data(), stdout);
    return kDone;
  }
  const std::optional<Options> options = ParseArguments(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "%s: %s\n%s", kMe.data(), error.c_str(), kUsageText.data());
    return kUsage;
  }
  host::FileServices& files = host.Files();
  const LockPlace lock_place = FindLock(*options, host);

  // Nothing is looked at before the lock is held: a run of orb may be replacing the batch.
  const host::DosResult<std::optional<host::FileHandle>> lock =
      files.TakeLock(lock_place.lock_dos, kLockWaitMilliseconds);
  if (!lock.ok()) {
    return Refuse(kLockHeld, "cannot take the hand-off's lock " + lock_place.lock + ": " +
                                 std::string(dos::FailureText(lock.error)) + "; batch kept");
  }
  if (!lock.value) {
    return Refuse(kLockHeld,
                  "a run of orb (or another orbmaint-run) has held the hand-off's lock " +
                      lock_place.lock + " for " + std::to_string(kLockWaitMilliseconds / 1000) +
                      " s; batch kept");
  }
  const run::HeldLock held(files, *lock.value);
  const Places places = FindPlaces(*options, lock_place, host);

  Status status = kDone;
  const bool claimed = !host.Missing(places.claim);
  if (claimed) status = RetryClaim(host, places, *options);
  if (host.Missing(places.batch)) {
    if (!claimed) Say("no hand-off batch " + places.batch + ": nothing to do");
    return status;
  }
  if (!host.Missing(places.claim)) {
    return Refuse(status,
                  places.batch + " waits until " + places.claim + " is handed on; batch kept");
  }
  const Status handed = HandOnBatch(host, places, *options);
  return status != kDone ? status : handed;
}

}  // namespace orb::handoff
