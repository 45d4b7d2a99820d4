#include "run/run_sequence.h"

#include <optional>
#include <string>
#include <utility>

#include "config/config_file.h"
#include "dos/dos_names.h"
#include "dos/failures.h"
#include "dos/option_scanner.h"
#include "dos/probes.h"
#include "program/help_screens.h"
#include "program/recovery.h"
#include "run/archive_step.h"
#include "run/nodelist_locator.h"
#include "run/run_state.h"
#include "screen/banner.h"
#include "screen/colours.h"

namespace orb::run {

namespace {

// Prints the lines of an option report in colour 10 and its log line; the run then ends.
void OptionReport(text::Console& console, log::ActivityLog& log, bool invalid_name,
                  std::initializer_list<std::string_view> lines, std::string_view log_text) {
  console.Beep();
  console.Print("");
  if (invalid_name) {
    console.Color(screen::colour::BLINKING_LIGHT_RED, 0);
    console.Print("\xFE Invalid Filename Specified!");
  }
  console.Color(screen::colour::LIGHT_GREEN, 0);
  for (const std::string_view line : lines) console.Print(line);
  log.LogLine(log_text);
}

// The configuration file that -Config: names in the program directory; none, and the run ends,
// when the option is malformed or the file does not exist.
std::optional<std::string> ConfigOptionPath(text::Console& console, log::ActivityLog& log,
                                            host::FileServices& files,
                                            const program::StartValues& start) {
  const dos::OptionValue value = dos::ParseOptionValue("-CONFIG:", start.command_tail);
  switch (value.result) {
    case dos::OptionValueResult::Missing:
      OptionReport(console, log, false,
                   {"Invalid Usage Of -Config:<FileName>!", "Type ORB -Help -Config For More Help"},
                   " \xFE Invalid Usage Of -Config:<FileName>!");
      return std::nullopt;
    case dos::OptionValueResult::Invalid:
      OptionReport(console, log, true,
                   {"\xFE Invalid Usage Of -Config:<FileName>!",
                    "\xFE Type ORB -Help -Config For More Help"},
                   " Invalid Usage Of -Config:<FileName>!");
      return std::nullopt;
    case dos::OptionValueResult::Taken:
      break;
  }
  std::string config_path = start.program_directory + value.value + ".CFG";
  if (dos::FileExists(files, config_path)) return config_path;
  console.Beep();
  console.Color(screen::colour::BLINKING_LIGHT_RED, 0);
  console.Print("Specified Config File Not Found!");
  console.Color(screen::colour::LIGHT_GREEN, 0);
  console.Print("Config File: " + config_path);
  log.LogLine(" Specified Config File Not Found! Config File: " + config_path);
  return std::nullopt;
}

// False when the option is malformed: the run ends.
bool ApplyNodelistOption(text::Console& console, log::ActivityLog& log,
                         std::string_view command_tail, config::Config& settings) {
  const dos::OptionValue value = dos::ParseOptionValue("-NodeList:", command_tail);
  switch (value.result) {
    case dos::OptionValueResult::Missing:
      OptionReport(
          console, log, false,
          {"Invalid Usage Of -Nodelist:<FileName>!", "Type ORB -Help -Nodelist For More Help"},
          " Invalid Usage Of -Nodelist:<FileName>!");
      return false;
    case dos::OptionValueResult::Invalid:
      OptionReport(console, log, true,
                   {"\xFE Invalid Usage Of -Nodelist:<FileName>!",
                    "\xFE Type ORB -Help -Nodelist For More Help"},
                   " Invalid Usage Of -Nodelist:<FileName>!");
      return false;
    case dos::OptionValueResult::Taken:
      settings.nodelist_name = value.value;
      break;
  }
  return true;
}

// The directory named by a setting less its final "\"; an empty setting has no character to
// drop, which is a failure of its own.
std::string WithoutLastCharacter(dos::TrapDispatcher& traps, const std::string& text) {
  if (text.empty()) {
    traps.Raise(dos::ILLEGAL_FUNCTION_CALL);
    return text;
  }
  return text.substr(0, text.size() - 1);
}

// The texts that report one missing directory.
struct MissingReport {
  std::string_view screen;
  std::string_view log;  // followed by the setting
};

// Checks one configured directory; true when it is missing. False when the configuration
// recovery has ended the run.
bool DirectoryMissing(dos::TrapDispatcher& traps, text::Console& console, log::ActivityLog& log,
                      host::FileServices& files, const std::string& setting,
                      const MissingReport& report) {
  const std::string directory = WithoutLastCharacter(traps, setting);
  if (traps.ending() || dos::DirExists(files, directory)) return false;
  console.Beep();
  console.Print(report.screen);
  log.LogLine(std::string(report.log) + dos::UpperCase(setting));
  return true;
}

// An invalid compression type is a settings file that cannot be used.
dos::Outcome OutcomeOf(ArchiveOutcome outcome) {
  switch (outcome) {
    case ArchiveOutcome::Archived:
      return dos::Outcome::Archived;
    case ArchiveOutcome::AlreadyCompressed:
      return dos::Outcome::AlreadyCompressed;
    case ArchiveOutcome::InvalidType:
      return dos::Outcome::SettingsUnusable;
    case ArchiveOutcome::HandoffBusy:
      return dos::Outcome::HandoffBusy;
    case ArchiveOutcome::NoArchive:
      break;
  }
  return dos::Outcome::NoArchive;
}

}  // namespace

RunEnd RunSequence(program::ProgramDevices& devices, const program::StartValues& start) {
  text::Console& console = devices.console;
  log::ActivityLog& log = devices.log;
  const std::string& tail = start.command_tail;

  console.Color(screen::colour::MAGENTA, 0);
  console.Print(screen::BANNER_LINE_1);
  console.Print(screen::BANNER_LINE_2);
  if (dos::FindOption("?", tail)) {
    program::ShowUsage(console);
    return {dos::Outcome::HelpShown, {}};
  }
  if (dos::FindOption("-HELP", tail)) {
    program::ShowOptionHelp(console, tail);
    return {dos::Outcome::HelpShown, {}};
  }
  if (dos::FindOption("-LOG", tail)) log.LogOpen(start.program_directory, tail);
  RunState run;
  run.zap_old_requested = dos::FindOption("-ZAPOLD", tail);
  run.zap_nl_requested = dos::FindOption("-ZAPNL", tail);
  if (dos::FindOption("-LOG", tail)) console.Print("Log File Active");
  // The planned features end the run without its log's closing line, as the help pages do.
  if (dos::FindOption("-WHATSTOCOME", tail)) {
    program::ShowPlannedFeatures(console, devices.host.keyboard);
    return {dos::Outcome::HelpShown, {}};
  }
  std::string config_path = start.config_path;
  if (dos::FindOption("-CONFIG:", tail)) {
    std::optional<std::string> chosen = ConfigOptionPath(console, log, devices.host.files, start);
    if (!chosen) return {dos::Outcome::SettingsUnusable, {}};
    config_path = *std::move(chosen);
  }

  // From here on a failure means a broken configuration file. Its recovery ends the run: each
  // step that can fail is followed by a look at the traps, and the run returns at once, leaving
  // the log's block open as the failure left it.
  dos::TrapDispatcher& traps = devices.traps;
  program::ArmConfigurationRecovery(traps, console, devices.host.keyboard, devices.files,
                                    config_path);
  const auto recovered = [&] { return RunEnd{traps.TakeEnd(), config_path}; };
  // The run works on its own copy of the settings; the file is never changed.
  host::FileHandle config_file = host::kNoHandle;
  config::Config config = config::ReadConfig(devices.files, config_path, config_file);
  if (traps.ending()) return recovered();
  if (dos::FindOption("-NODELIST:", tail) && !ApplyNodelistOption(console, log, tail, config)) {
    return traps.ending() ? recovered() : RunEnd{dos::Outcome::SettingsUnusable, {}};
  }

  console.Color(screen::colour::YELLOW, 0);
  console.Print("");
  console.Print("Path To NodeList: " + dos::UpperCase(config.nodelist_path));
  console.Print("   NodeList Name: " + dos::UpperCase(config.nodelist_name));
  console.Print("Compression Type: " + dos::UpperCase(config.archiver_type));
  console.Print("Path To Store Compressed NodeList: " + dos::UpperCase(config.destination_path));
  console.Print("");
  log.LogLine(" Searching For: " + dos::UpperCase(config.nodelist_name));
  if (traps.ending()) return recovered();

  // Both checks are made, so both reports can appear.
  const bool nodelist_missing = DirectoryMissing(
      traps, console, log, devices.host.files, config.nodelist_path,
      {"Path To NodeList Does Not Exist!", " Path To Nodelist Does Not Exist! - "});
  if (traps.ending()) return recovered();
  const bool destination_missing =
      DirectoryMissing(traps, console, log, devices.host.files, config.destination_path,
                       {"Path To Store Compressed NodeList Does Not Exist!",
                        " Path To Store Compressed NodeList Does Not Exist! - "});
  if (traps.ending()) return recovered();

  // The search raises no failure of a file; the archive step arms the unrecoverable-error trap
  // before its first.
  dos::Outcome outcome = dos::Outcome::NothingFound;
  if (!nodelist_missing && !destination_missing &&
      LocateNodelist(console, devices.host.clock, traps, devices.host.files, config, run)) {
    outcome = OutcomeOf(ArchiveNodelist(traps, console, devices.files, log, devices.host.runner,
                                        devices.host.streams, config, run));
  }

  if (run.already_compressed) {
    log.LogLine(" " + run.nodelist_file_name + " Already Compresed!");
  }
  if (run.nodelist_unreadable) {
    log.LogLine(" " + run.nodelist_file_name + std::string(UNREADABLE_NODELIST_MESSAGE));
    outcome = dos::Outcome::UnreadableList;
  }
  if (run.day_number == 0) log.LogLine(" No Nodelist Found!");
  log.LogClose();
  devices.files.CloseAll();
  return {outcome, {}};
}

}  // namespace orb::run
