#include "run/run_sequence.h"

#include "config/config_file.h"
#include "dos/dos_names.h"
#include "dos/failures.h"
#include "dos/option_scanner.h"
#include "dos/probes.h"
#include "program/help_screens.h"
#include "run/archive_step.h"
#include "run/nodelist_locator.h"
#include "run/run_state.h"
#include "screen/banner.h"
#include "screen/colours.h"

namespace orb {

namespace {

// Prints the lines of an option report in colour 10 and ends the run after its log line.
[[noreturn]] void OptionReport(ProgramContext& context, bool invalid_name,
                               std::initializer_list<std::string_view> lines,
                               std::string_view log_text) {
  platform::Console& console = context.console;
  console.Beep();
  console.Print("");
  if (invalid_name) {
    console.Color(colour::BLINKING_LIGHT_RED, 0);
    console.Print("\xFE Invalid Filename Specified!");
  }
  console.Color(colour::LIGHT_GREEN, 0);
  for (const std::string_view line : lines) console.Print(line);
  context.log.LogLine(log_text);
  throw ProgramEnd{};
}

void ApplyConfigOption(ProgramContext& context) {
  const OptionValue value = ParseOptionValue("-CONFIG:", context.command_tail);
  switch (value.result) {
    case OptionValueResult::Missing:
      OptionReport(context, false,
                   {"Invalid Usage Of -Config:<FileName>!", "Type ORB -Help -Config For More Help"},
                   " \xFE Invalid Usage Of -Config:<FileName>!");
    case OptionValueResult::Invalid:
      OptionReport(context, true,
                   {"\xFE Invalid Usage Of -Config:<FileName>!",
                    "\xFE Type ORB -Help -Config For More Help"},
                   " Invalid Usage Of -Config:<FileName>!");
    case OptionValueResult::Taken:
      break;
  }
  context.config_path = context.program_directory + value.value + ".CFG";
  if (FileExists(context.host.files, context.config_path)) return;
  platform::Console& console = context.console;
  console.Beep();
  console.Color(colour::BLINKING_LIGHT_RED, 0);
  console.Print("Specified Config File Not Found!");
  console.Color(colour::LIGHT_GREEN, 0);
  console.Print("Config File: " + context.config_path);
  context.log.LogLine(" Specified Config File Not Found! Config File: " + context.config_path);
  throw ProgramEnd{};
}

void ApplyNodelistOption(ProgramContext& context, Config& settings) {
  const OptionValue value = ParseOptionValue("-NodeList:", context.command_tail);
  switch (value.result) {
    case OptionValueResult::Missing:
      OptionReport(
          context, false,
          {"Invalid Usage Of -Nodelist:<FileName>!", "Type ORB -Help -Nodelist For More Help"},
          " Invalid Usage Of -Nodelist:<FileName>!");
    case OptionValueResult::Invalid:
      OptionReport(context, true,
                   {"\xFE Invalid Usage Of -Nodelist:<FileName>!",
                    "\xFE Type ORB -Help -Nodelist For More Help"},
                   " Invalid Usage Of -Nodelist:<FileName>!");
    case OptionValueResult::Taken:
      settings.NodelistName = value.value;
      break;
  }
}

// The directory named by a setting less its final "\"; an empty setting has no character to
// drop, which is a failure of its own.
std::string WithoutLastCharacter(ProgramContext& context, const std::string& text) {
  if (text.empty()) {
    context.traps.Raise(ILLEGAL_FUNCTION_CALL);
    return text;
  }
  return text.substr(0, text.size() - 1);
}

// Checks one configured directory; true when it is missing.
bool DirectoryMissing(ProgramContext& context, const std::string& setting,
                      std::string_view screen_text, std::string_view log_text) {
  if (DirExists(context.host.files, WithoutLastCharacter(context, setting))) return false;
  context.console.Beep();
  context.console.Print(screen_text);
  context.log.LogLine(std::string(log_text) + platform::UpperCase(setting));
  return true;
}

}  // namespace

void RunSequence(ProgramContext& context) {
  platform::Console& console = context.console;
  const std::string& tail = context.command_tail;

  console.Color(colour::MAGENTA, 0);
  console.Print(BANNER_LINE_1);
  console.Print(BANNER_LINE_2);
  if (FindOption("?", tail)) ShowUsage(context);
  if (FindOption("-HELP", tail)) ShowOptionHelp(context);
  if (FindOption("-LOG", tail)) context.log.LogOpen(context.program_directory, tail);
  RunState run;
  run.zap_old_requested = FindOption("-ZAPOLD", tail);
  run.zap_nl_requested = FindOption("-ZAPNL", tail);
  if (FindOption("-LOG", tail)) console.Print("Log File Active");
  if (FindOption("-WHATSTOCOME", tail)) ShowPlannedFeatures(context);
  if (FindOption("-CONFIG:", tail)) ApplyConfigOption(context);

  // From here on a failure means a broken configuration file.
  context.traps.Arm(Trap::Configuration);
  // The run works on its own copy of the settings; the file is never changed.
  platform::FileHandle config_file = platform::kNoHandle;
  Config config = ReadConfig(context.files, context.config_path, config_file);
  if (FindOption("-NODELIST:", tail)) ApplyNodelistOption(context, config);

  console.Color(colour::YELLOW, 0);
  console.Print("");
  console.Print("Path To NodeList: " + platform::UpperCase(config.NodelistPath));
  console.Print("   NodeList Name: " + platform::UpperCase(config.NodelistName));
  console.Print("Compression Type: " + platform::UpperCase(config.ArchiverType));
  console.Print("Path To Store Compressed NodeList: " +
                platform::UpperCase(config.DestinationPath));
  console.Print("");
  context.log.LogLine(" Searching For: " + platform::UpperCase(config.NodelistName));

  // Both checks are made, so both reports can appear.
  const bool nodelist_missing =
      DirectoryMissing(context, config.NodelistPath, "Path To NodeList Does Not Exist!",
                       " Path To Nodelist Does Not Exist! - ");
  const bool destination_missing = DirectoryMissing(
      context, config.DestinationPath, "Path To Store Compressed NodeList Does Not Exist!",
      " Path To Store Compressed NodeList Does Not Exist! - ");

  if (!nodelist_missing && !destination_missing && LocateNodelist(context, config, run)) {
    ArchiveNodelist(context, config, run);
  }

  if (run.already_compressed) {
    context.log.LogLine(" " + run.nodelist_file_name + " Already Compresed!");
  }
  if (run.day_number == 0) context.log.LogLine(" No Nodelist Found!");
  context.log.LogClose();
  context.files.CloseAll();
}

}  // namespace orb
