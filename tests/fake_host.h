// A host for tests: a fixed clock, a given program path and command line, a recorded plain
// console, and real files in a temporary folder that is mapped as drive D:.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/drive_table.h"
#include "platform/host.h"
#include "platform/posix/posix_files.h"
#include "temp_folder.h"

namespace orb::testing {

class FakeClock final : public platform::Clock {
 public:
  platform::RtcDate rtc_date{0x19, 0x95, 0x05, 0x03, false};
  platform::RtcTime rtc_time{0x06, 0x30, 0x00, false};
  platform::DateTime now{1995, 5, 3, 6, 30, 0, 0};
  // Readings handed out one by one before `now` is used.
  std::deque<platform::DateTime> upcoming;

  platform::RtcDate ReadRtcDate() override { return rtc_date; }
  platform::RtcTime ReadRtcTime() override { return rtc_time; }
  platform::DateTime Now() override {
    if (upcoming.empty()) return now;
    now = upcoming.front();
    upcoming.pop_front();
    return now;
  }
};

class FakeProcess final : public platform::ProcessInfo {
 public:
  std::optional<std::string> program_path;
  std::string command_line;
  std::optional<std::string> ProgramPath() override { return program_path; }
  std::string CommandLine() override { return command_line; }
};

class FakePlainConsole final : public platform::PlainConsole {
 public:
  std::string output;
  bool input_redirected = true;
  bool output_redirected = true;
  int key_waits = 0;
  void Write(std::string_view bytes) override { output += bytes; }
  bool InputRedirected() override { return input_redirected; }
  bool OutputRedirected() override { return output_redirected; }
  void Pause(int) override {}
  void WaitForFreshKey() override { ++key_waits; }
};

inline platform::DriveTable DriveDAt(const std::string& host_directory) {
  platform::DriveTable drives;
  drives.Map('D', host_directory);
  return drives;
}

class FakeHost {
 public:
  TempFolder folder;
  platform::PosixFiles files{DriveDAt(folder.Host())};
  FakeClock clock;
  FakeProcess process;
  FakePlainConsole console;
  platform::Host host{files, clock, process, console};
};

}  // namespace orb::testing
