// A program folder for the built program: PROG with a copy of orb and its settings, NL and ARC,
// and a BIN folder for stand-in archivers that goes first on PATH. Drive D: is the folder, which
// is also the current directory. The date is the real one, so that the program's process is
// the one started (faketime would stand between), and the nodelist is made for today.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "run/archive_step.h"
#include "temp_folder.h"

namespace orb::testing {

inline std::string PaddedLine(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text + "\r\n";
}

inline std::string SettingsFile(const std::string& nodelist = "D:\\NL\\",
                                const std::string& destination = "D:\\ARC\\",
                                const std::string& options = "") {
  return PaddedLine(nodelist, 40) + PaddedLine(destination, 40) + PaddedLine("NODELIST", 8) +
         PaddedLine("ZIP", 3) + PaddedLine(options, 30);
}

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
  // `program` names the program folder.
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

  // A program in BIN, found before the stand-ins beside orb.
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

  // Temporary files of the program left anywhere in the folder.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             root.path(), std::filesystem::directory_options::skip_permission_denied)) {
      if (entry.path().filename().string().rfind(".orb-", 0) == 0) {
        left.push_back(entry.path().lexically_relative(root.path()).string());
      }
    }
    return left;
  }

  std::string program;
  TempFolder root;

 private:
  std::string day_ = DayText();
};

// The lines of a log after `old`, when the log begins with it, every line ended by CR LF and
// holding neither a CR nor a LF of its own; nothing when it does not.
inline std::optional<std::vector<std::string>> LogLinesAfter(const std::string& log,
                                                             const std::string& old = "") {
  if (log.rfind(old, 0) != 0) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = old.size();
  while (start < log.size()) {
    const std::size_t end = log.find("\r\n", start);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = log.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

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
      R"(NODELIST\.\d{3} Already Compresed!|No Nodelist Found!))");
  return std::regex_match(line, forms);
}

// What `unzip -t` says of an archive; "OK" when it holds every file whole.
inline std::string ArchiveCheck(const std::string& host_path) {
  const std::string command = "unzip -tqq '" + host_path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? "OK" : "broken";
}

}  // namespace orb::testing
