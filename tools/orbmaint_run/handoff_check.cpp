#include "handoff_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "dos/dos_files.h"
#include "dos/dos_names.h"
#include "dos/failures.h"
#include "dos/traps.h"
#include "run/handoff_batch.h"
#include "text/cp437.h"

namespace orb::handoff {

namespace {

constexpr std::string_view kMe = "orbmaint-run";
// A hand-off batch is three short lines; anything much larger is not one.
constexpr std::size_t kLargestBatch = 4096;
// The maintenance program's names when --maint names none: the DOS batch file first.
constexpr std::array<std::string_view, 2> kMaintNames = {"ORBMaint.BAT", "ORBMaint"};

// A failure of a file operation while the settings are read.
struct SettingsFailure {
  int number = 0;
};

// Host text of a DOS name, for messages.
std::string Shown(std::string_view dos_text) {
  return orb::text::cp437::TextToUtf8(dos_text);
}

// The settings file's five items, read as orb reads them; a failure's text in `why`.
std::optional<orb::config::Config> ReadSettings(orb::host::FileServices& files,
                                                const std::string& dos_name, std::string& why) {
  orb::dos::TrapDispatcher traps(
      [](const orb::dos::Failure& failure) { throw SettingsFailure{failure.number}; });
  orb::dos::DosFiles dos_files(files, traps);
  orb::host::FileHandle open_file = orb::host::kNoHandle;
  try {
    return orb::config::ReadConfig(dos_files, dos_name, open_file);
  } catch (const SettingsFailure& failure) {
    why = std::string(orb::dos::FailureText(failure.number));
    return std::nullopt;
  }
}

}  // namespace

void Say(std::string_view text) {
  std::fprintf(stdout, "%.*s: %.*s\n", static_cast<int>(kMe.size()), kMe.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

int Refuse(Status status, std::string_view text) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kMe.size()), kMe.data(),
               static_cast<int>(text.size()), text.data());
  return status;
}

std::optional<Checked> CheckBatch(const std::string& batch_path, const Options& options,
                                  RunnerHost& host, Status& status) {
  const auto refuse = [&status](Status why, std::string_view text) {
    status = why;
    Refuse(why, text);
    return std::nullopt;
  };
  std::string error;
  std::optional<std::string> bytes = host.ReadSmallFile(batch_path, kLargestBatch, error);
  if (!bytes)
    return refuse(kBadBatch, "cannot read the hand-off batch " + batch_path + ": " + error);
  const std::optional<run::HandedOnFiles> handoff = run::FilesNamedBy(*bytes, error);
  if (!handoff) return refuse(kBadBatch, batch_path + " is no hand-off batch: " + error);
  host::FileServices& files = host.Files();

  // The settings: the folder of the settings file is taken as it is spelt, as orb takes its
  // program folder.
  const std::string config_path = host.AbsolutePath(
      options.config ? *options.config
                     : (std::filesystem::path(options.site.value_or(".")) / "ORB.CFG").string());
  const std::optional<orb::config::Config> config =
      ReadSettings(files, host.SettingsName(config_path), error);
  if (!config) {
    return refuse(kBadSettings, "cannot read the settings file " + config_path + ": " + error);
  }

  // Each name in its folder, found as orb finds it; both must be there, the archive no older.
  struct Named {
    std::string dos;
    std::string host;
    WriteTime time;
  };
  std::array<Named, 2> named;
  named[0].dos = config->nodelist_path + handoff->nodelist;
  named[1].dos = config->destination_path + handoff->archive;
  for (Named& file : named) {
    const auto path = files.HostPath(file.dos);
    const std::optional<WriteTime> time =
        path.ok() ? host.RegularFileTime(path.value) : std::nullopt;
    if (!time) {
      return refuse(kFilesNotReady,
                    batch_path + " names " + Shown(file.dos) + ", which is not there (" +
                        (path.ok() ? path.value : std::string(orb::dos::FailureText(path.error))) +
                        "); batch kept");
    }
    file.host = path.value;
    file.time = *time;
  }
  if (named[1].time < named[0].time) {
    return refuse(kFilesNotReady, "the archive " + named[1].host + " is older than the nodelist " +
                                      named[0].host + "; batch kept");
  }

  const std::optional<std::string> maint = host.FindProgram(options.maint, kMaintNames);
  if (!maint) {
    return refuse(kNoMaint,
                  "no maintenance program " +
                      (options.maint ? *options.maint : std::string("ORBMaint.BAT or ORBMaint")) +
                      " in " + std::string(host.SearchedPlaces()) + "; batch kept");
  }
  return Checked{*maint, named[0].host, named[1].host};
}

}  // namespace orb::handoff
