// A program folder for the built program: PROG with a copy of orb and its settings, NL and ARC,
// and a BIN folder for archivers of a test's own that goes first on PATH. Drive D: is the folder,
// which is also the current directory. The date is the real one, so that the program's process is
// the one started (faketime would stand between), and the nodelist is made for today.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "program_files.h"
#include "run/archive_step.h"
#include "temp_folder.h"

namespace orb::testing {

// The day of the year in three digits, as the program counts it now.
inline std::string DayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%03d", local.tm_yday + 1);
  return text;
}

class OrbFolder {
 public:
  // `program_folder` is the folder of the program, PROG unless told.
  explicit OrbFolder(std::string program_folder = "PROG") : program(std::move(program_folder)) {
    root.PutDirectory(program);
    root.PutDirectory("NL");
    root.PutDirectory("ARC");
    root.PutDirectory("BIN");
    std::filesystem::copy_file(ORB_BINARY, root.path() / program / "orb");
    root.Put(program + "/ORB.CFG", SettingsFile());
  }

  // The program, quoted for the shell, as started from the folder.
  std::string Orb() const { return "'./" + program + "/orb'"; }

  // Today's nodelist file name and the archive the run makes of it.
  std::string Nodelist() const { return "NODELIST." + day_; }
  std::string Archive() const { return "NODELIST.Z" + day_.substr(1); }
  std::string Handoff() const { return HandoffBatch(Nodelist(), Archive()); }

  // A program in BIN, found before the archivers beside orb.
  void PutTool(const std::string& name, const std::string& script) const {
    root.Put("BIN/" + name, script);
    std::filesystem::permissions(
        root.path() / "BIN" / name,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec);
  }

  // A shell command line that runs `command` in the folder with the program's environment.
  std::string Command(const std::string& command) const {
    return "cd '" + root.Host() + "' && export ORB_DRIVE_D='" + root.Host() + "' PATH='" +
           root.Host("BIN") + ":" + ORB_BUILD_DIR +
           ":/usr/bin:/bin' ASAN_OPTIONS=verify_asan_link_order=0 && " + command;
  }

  std::optional<std::string> File(const std::string& relative) const {
    if (!std::filesystem::exists(root.path() / relative)) return std::nullopt;
    return root.Read(relative);
  }

  std::vector<std::string> Temporaries() const { return TemporariesUnder(root.path()); }

  std::string program;
  TempFolder root;

 private:
  std::string day_ = DayText();
};

// A line of the forms that a run in an OrbFolder writes to its log, at any time of day.
inline bool IsRunLogLine(const std::string& line) {
  // The command line's record may be of any length; std::regex would recurse through all of it.
  static const std::regex time(R"(\d\d:\d\d:\d\d)");
  if (line.size() > 8 && line.compare(8, 27, " ORB Command Line Options: ") == 0) {
    return std::regex_match(line.substr(0, 8), time);
  }
  static const std::regex forms(
      R"(|==\[(Begin|End) ORB\]== \d\d-\d\d-\d{4} \d\d:\d\d:\d\d|)"
      R"(\d\d:\d\d:\d\d (Searching For: NODELIST|)"
      R"(ZAPNL: Zapping D:\\NL\\NODELIST\.\d{3}|ZAPNL: Nothing To Do!|)"
      R"(ZAPOLD: Zapping D:\\ARC\\NODELIST\.Z\*|Running: PKZIP|)"
      R"(PKZIP D:\\ARC\\NODELIST\.Z\d\d D:\\NL\\NODELIST\.\d{3}|Creating: ZUZirod\.UDO|)"
      R"(NODELIST\.\d{3} Already Compresed!|No Nodelist Found!|)"
      R"(No Archive Made! Old Archives Kept, No ZUZIROD\.UDO Written\.))");
  return std::regex_match(line, forms);
}

// What `unzip -t` says of an archive; "OK" when it holds every file whole.
inline std::string ArchiveCheck(const std::string& host_path) {
  const std::string command = "unzip -tqq '" + host_path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? "OK" : "broken";
}

}  // namespace orb::testing
