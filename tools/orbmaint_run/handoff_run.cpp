#include "handoff_run.h"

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
#include "run/archive_step.h"
#include "text/cp437.h"

namespace orb::handoff {

namespace {

using orb::dos::EqualsIgnoringCase;

// The exit statuses, as the manual page lists them.
enum Status {
  kDone = 0,           // handed on, or no batch: nothing to do
  kMaintFailed = 1,    // the maintenance program failed; the batch stays
  kUsage = 2,          // a wrong command line
  kBadBatch = 3,       // the batch cannot be read or is no hand-off batch
  kBadSettings = 4,    // the settings file cannot be read
  kFilesNotReady = 5,  // a named file is missing, or the archive is older than the nodelist
  kNoMaint = 6,        // the maintenance program is not found or cannot be started
  kNotMarked = 7,      // the program succeeded, but the batch could not be marked done
};

constexpr std::string_view kMe = "orbmaint-run";
constexpr std::string_view kDoneSuffix = ".done";
// A hand-off batch is three short lines; anything much larger is not one.
constexpr std::size_t kLargestBatch = 4096;
// The maintenance program's names when --maint names none: the DOS batch file first.
constexpr std::array<std::string_view, 2> kMaintNames = {"ORBMaint.BAT", "ORBMaint"};

constexpr std::string_view kUsageText =
    "usage: orbmaint-run [--site DIR] [--config FILE] [--batch FILE] [--maint PROGRAM]\n"
    "  --site DIR       the site folder, whose ORB.CFG names the folders (default: .)\n"
    "  --config FILE    the settings file (default: ORB.CFG in the site folder)\n"
    "  --batch FILE     the hand-off batch (default: ZUZIROD.UDO in the current directory)\n"
    "  --maint PROGRAM  the maintenance program (default: ORBMaint.BAT or ORBMaint,\n"
    "                   in the current directory or on PATH, ignoring case)\n";

struct Options {
  std::optional<std::string> site;
  std::optional<std::string> config;
  std::optional<std::string> batch;
  std::optional<std::string> maint;
};

struct Handoff {
  std::string nodelist;  // DOS names, as the batch gives them
  std::string archive;
};

// A failure of a file operation while the settings are read.
struct SettingsFailure {
  int number = 0;
};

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

// Host text of a DOS name, for messages.
std::string Shown(std::string_view dos_text) {
  return orb::text::cp437::TextToUtf8(dos_text);
}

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
  return options;
}

// The three CR LF lines that orb writes: "@Echo Off", an Echo line, and "ORBMaint.BAT" with the
// nodelist's and the archive's names, each a DOS 8.3 name without a folder.
std::optional<Handoff> ParseBatch(std::string_view bytes, std::string& why) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == bytes.npos) {
      why = "a line does not end in CR LF";
      return std::nullopt;
    }
    const std::string_view line = bytes.substr(0, end);
    if (line.find_first_of("\r\n") != line.npos) {
      why = "a line holds a lone CR or LF";
      return std::nullopt;
    }
    lines.push_back(line);
    bytes.remove_prefix(end + 2);
  }
  if (lines.size() != 3) {
    why = "it holds " + std::to_string(lines.size()) + " lines, not 3";
    return std::nullopt;
  }
  if (!dos::EqualsIgnoringCase(lines[0], "@Echo Off") || lines[1].size() < 5 ||
      !dos::EqualsIgnoringCase(lines[1].substr(0, 5), "Echo ")) {
    why = "it does not begin with \"@Echo Off\" and an Echo line";
    return std::nullopt;
  }
  std::vector<std::string> words;
  for (std::size_t at = 0; at < lines[2].size();) {
    const std::size_t start = lines[2].find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(lines[2].find(' ', start), lines[2].size());
    words.emplace_back(lines[2].substr(start, end - start));
    at = end;
  }
  if (words.size() != 3 || !dos::EqualsIgnoringCase(words[0], kMaintNames[0])) {
    why = "its third line is not \"ORBMaint.BAT\" with two names";
    return std::nullopt;
  }
  for (const std::string& name : {words[1], words[2]}) {
    if (!orb::dos::IsValid83Name(name)) {
      why = "\"" + Shown(name) + "\" is not a file name without a folder";
      return std::nullopt;
    }
  }
  return Handoff{words[1], words[2]};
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

  // The batch: the name given, or ZUZIROD.UDO in the current directory, ignoring case.
  std::string batch_path;
  if (options->batch) {
    batch_path = *options->batch;
  } else {
    const auto found = files.HostPath(orb::run::HANDOFF_BATCH_NAME);
    batch_path = found.ok() ? found.value : std::string(orb::run::HANDOFF_BATCH_NAME);
  }
  if (host.Missing(batch_path)) {
    Say("no hand-off batch " + batch_path + ": nothing to do");
    return kDone;
  }
  std::optional<std::string> bytes = host.ReadSmallFile(batch_path, kLargestBatch, error);
  if (!bytes)
    return Refuse(kBadBatch, "cannot read the hand-off batch " + batch_path + ": " + error);
  const std::optional<Handoff> handoff = ParseBatch(*bytes, error);
  if (!handoff) return Refuse(kBadBatch, batch_path + " is no hand-off batch: " + error);

  // The settings: the folder of the settings file is taken as it is spelt, as orb takes its
  // program folder.
  const std::string config_path = host.AbsolutePath(
      options->config ? *options->config
                      : (std::filesystem::path(options->site.value_or(".")) / "ORB.CFG").string());
  const std::optional<orb::config::Config> config =
      ReadSettings(files, host.SettingsName(config_path), error);
  if (!config) {
    return Refuse(kBadSettings, "cannot read the settings file " + config_path + ": " + error);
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
      return Refuse(kFilesNotReady,
                    batch_path + " names " + Shown(file.dos) + ", which is not there (" +
                        (path.ok() ? path.value : std::string(orb::dos::FailureText(path.error))) +
                        "); batch kept");
    }
    file.host = path.value;
    file.time = *time;
  }
  if (named[1].time < named[0].time) {
    return Refuse(kFilesNotReady, "the archive " + named[1].host + " is older than the nodelist " +
                                      named[0].host + "; batch kept");
  }

  const std::optional<std::string> maint = host.FindProgram(options->maint, kMaintNames);
  if (!maint) {
    return Refuse(kNoMaint,
                  "no maintenance program " +
                      (options->maint ? *options->maint : std::string("ORBMaint.BAT or ORBMaint")) +
                      " in " + std::string(host.SearchedPlaces()) + "; batch kept");
  }
  Say("running " + *maint + " " + named[0].host + " " + named[1].host);
  std::fflush(stdout);
  std::fflush(stderr);
  const MaintEnd end = host.RunProgram(*maint, named[0].host, named[1].host);
  if (!end.started) {
    return Refuse(kNoMaint, "cannot execute " + *maint + ": " + end.how + "; batch kept");
  }
  if (!end.succeeded) return Refuse(kMaintFailed, *maint + " failed (" + end.how + "); batch kept");
  const std::string done_path = batch_path + std::string(kDoneSuffix);
  if (const std::string why = host.Rename(batch_path, done_path); !why.empty()) {
    return Refuse(kNotMarked, "cannot rename " + batch_path + " to " + done_path + ": " + why +
                                  "; it would be handed on again");
  }
  Say("done; the batch is now " + done_path);
  return kDone;
}

}  // namespace orb::handoff
