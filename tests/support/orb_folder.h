// A program folder for the built program: PROG with a copy of orb and its settings, NL and ARC,
// and a BIN folder for archivers of a test's own that goes first on PATH. Drive D: is the folder,
// which is also the current directory. The date is the clock's, the same for the test and the
// programs it starts (scripts/date-sweep sets the clock of both), and the nodelist is made for
// today as a program started counts it.
#pragma once

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "made_archives.h"
#include "process_state.h"
#include "program_files.h"
#include "run/archive_step.h"
#include "spawned.h"
#include "temp_folder.h"

namespace orb::testing {

// A day counted back from today, as the files of an earlier run are named: its day of the year
// in three digits, and whether it is of this year. The search and -ZapNL never leave the year,
// so on the first days of January an old list is of last year, and -ZapNL leaves it.
struct PastDay {
  std::string text;
  bool this_year = true;
};

// The local date of a day counted back from today.
inline std::tm DayBack(int days_back) {
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  // Noon, so that a change of summer time never moves the day.
  day.tm_hour = 12;
  day.tm_min = day.tm_sec = 0;
  day.tm_mday -= days_back;
  day.tm_isdst = -1;
  const std::time_t then = std::mktime(&day);
  localtime_r(&then, &day);
  return day;
}

inline PastDay OldDay(int days_back) {
  const std::tm day = DayBack(days_back);
  char text[16];
  std::snprintf(text, sizeof text, "%03d", day.tm_yday + 1);
  return {text, day.tm_year == DayBack(0).tm_year};
}

// The first line of the list of a day counted back from today, as a real list begins: its date
// and its day number (scripts/make-nodelist writes the same form).
inline std::string ListHeader(int days_back = 0) {
  static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  const std::tm day = DayBack(days_back);
  char number[16];
  std::snprintf(number, sizeof number, "%03d", day.tm_yday + 1);
  return std::string(";A FidoNet Nodelist for ") + kWeekdays[day.tm_wday] + ", " +
         kMonths[day.tm_mon] + " " + std::to_string(day.tm_mday) + ", " +
         std::to_string(day.tm_year + 1900) + " -- Day number " + number + " : 00000\r\n";
}

// The day of the year in three digits, as the program counts it now.
inline std::string DayText() {
  return OldDay(0).text;
}

// What a program started now reads of the clock: its day of the year in three digits, the
// seconds left of that day and the time in seconds. Under a faked clock that need not be the
// test process's own: libfaketime's "@" dates start the clock anew in each program started.
struct ProgramsClock {
  std::string day;
  long seconds_left = 0;
  long long now = 0;
};

inline std::optional<ProgramsClock> ReadProgramsClock() {
  const CommandResult date = RunCommand("date '+%j %H %M %S %s'", std::chrono::seconds(10));
  ProgramsClock clock;
  char day[4] = {};
  int hour = 0, minute = 0, second = 0;
  if (!date.exit_code || *date.exit_code != 0 ||
      std::sscanf(date.output.c_str(), "%3s %d %d %d %lld", day, &hour, &minute, &second,
                  &clock.now) != 5) {
    return std::nullopt;
  }
  clock.day = day;
  clock.seconds_left = 86400L - (hour * 3600L + minute * 60L + second);
  return clock;
}

// Today's day text for a test that plants today's list and then runs the program: both must
// count the same day, so it is the day that a program started now counts, and in the last
// seconds of that day the next one is waited for. Where the programs' clock does not run on
// (fixed, or started anew in each program) no midnight can come between, and no wait would
// bring one: its day is taken at once.
inline std::string DayTextForARun(std::chrono::seconds time_needed = std::chrono::seconds(10)) {
  static bool clock_stands = false;
  const auto start = std::chrono::steady_clock::now();
  const std::optional<ProgramsClock> first = ReadProgramsClock();
  if (!first) return DayText();
  for (std::optional<ProgramsClock> clock = first;; clock = ReadProgramsClock()) {
    if (!clock) return DayText();
    const auto waited = std::chrono::steady_clock::now() - start;
    if (clock->seconds_left > time_needed.count() || clock_stands ||
        waited > time_needed + std::chrono::seconds(2)) {
      return clock->day;
    }
    if (clock->now == first->now && waited > std::chrono::milliseconds(1500)) {
      clock_stands = true;
      return clock->day;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The nodelist of a day and the ZIP archive a run makes of it (two digits of the day).
inline std::string NodelistOf(const std::string& day_text) {
  return "NODELIST." + day_text;
}
inline std::string ArchiveOf(const std::string& day_text) {
  return "NODELIST.Z" + day_text.substr(1);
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
  std::string Nodelist() const { return NodelistOf(day_); }
  std::string Archive() const { return ArchiveOf(day_); }
  std::string Handoff() const { return run::HandoffBatch(Nodelist(), Archive()); }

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
  std::string day_ = DayTextForARun();
};

// An archiver of the test's own on PATH, pkzip (pkpak when `zip` is false), that writes the
// archive of today's nodelist as it is now under its final name and does nothing else: no sync,
// no temporary file, no cleanup of another program's files.
inline void PutPlainArchiver(const OrbFolder& folder, bool zip = true) {
  folder.root.Put("made", ArchiveOfFile(folder.root.path() / "NL" / folder.Nodelist(), zip));
  folder.PutTool(zip ? "pkzip" : "pkpak",
                 "#!/bin/sh\nfor word; do archive=$list; list=$word; done\ncat '" +
                     folder.root.Host("made") + "' >\"$archive\"\n");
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
