// A host for tests: a fixed clock, a given program path and command line, a recorded plain
// console, and real files in a temporary folder that is mapped as drive D:.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dos/drive_table.h"
#include "host/host.h"
#include "hosts/posix/posix_files.h"
#include "temp_folder.h"

namespace orb::testing {

class FakeClock final : public host::Clock {
 public:
  host::RtcDate rtc_date{0x19, 0x95, 0x05, 0x03, false};
  host::RtcTime rtc_time{0x06, 0x30, 0x00, false};
  host::DateTime now{1995, 5, 3, 6, 30, 0, 0};
  // Readings handed out one by one before `now` is used.
  std::deque<host::DateTime> upcoming;
  // Every reading fails, as on a host whose clock cannot be read.
  bool failing = false;

  std::optional<host::RtcDate> ReadRtcDate() override {
    if (failing) return std::nullopt;
    return rtc_date;
  }
  std::optional<host::RtcTime> ReadRtcTime() override {
    if (failing) return std::nullopt;
    return rtc_time;
  }
  std::optional<host::DateTime> Now() override {
    if (failing) return std::nullopt;
    if (upcoming.empty()) return now;
    now = upcoming.front();
    upcoming.pop_front();
    return now;
  }
};

class FakeProcess final : public host::ProcessInfo {
 public:
  std::optional<std::string> program_path;
  std::string command_line;
  std::optional<std::string> ProgramPath() override { return program_path; }
  std::string CommandLine() override { return command_line; }
};

class FakeStreams final : public host::StandardStreams {
 public:
  bool input_redirected = true;
  bool output_redirected = true;
  bool InputRedirected() override { return input_redirected; }
  bool OutputRedirected() override { return output_redirected; }
  std::optional<std::pair<int, int>> terminal_size;
  std::optional<std::pair<int, int>> TerminalSize() override { return terminal_size; }
  std::vector<std::string> diagnostics;  // the lines written to standard error
  void WriteDiagnostic(std::string_view line) override { diagnostics.emplace_back(line); }
};

// The text of a row of page 0, trailing blanks removed.
inline std::string RowText(const host::VideoMemory& video, int row) {
  std::string text;
  for (int column = 1; column <= host::VideoMemory::kColumns; ++column) {
    text.push_back(static_cast<char>(video.Char(row, column)));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Records what leaves the screen and what the program asks of the display.
class FakeDisplay final : public host::Display {
 public:
  std::vector<std::string> gone;    // rows that scrolled or were cleared away
  std::vector<std::string> events;  // "bell", "flush", "finish"
  int bells = 0;
  // Sees the video memory at every flush, for tests of what each shown frame held.
  std::function<void(const host::VideoMemory&)> on_flush;
  void Flush(const host::VideoMemory& video) override {
    events.push_back("flush");
    if (on_flush) on_flush(video);
  }
  void RowsLeaving(const host::VideoMemory& video, int rows) override {
    // A scroll takes row 1 whatever it holds; a clear the rows up to the last one written.
    int last = rows == 1 ? 1 : video.cursors[0].row;
    for (int row = 1; row <= rows; ++row) {
      if (!RowText(video, row).empty()) last = std::max(last, row);
    }
    for (int row = 1; row <= last; ++row) gone.push_back(RowText(video, row));
  }
  void Bell() override {
    ++bells;
    events.push_back("bell");
  }
  void Finish(const host::VideoMemory&) override { events.push_back("finish"); }
};

class FakeKeyboard final : public host::Keyboard {
 public:
  std::deque<host::Key> keys;
  std::uint8_t shift_flags = 0;
  int waits = 0;
  int flushes = 0;
  void Type(std::string_view text) {
    for (const char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
  }
  std::function<void()> on_wait;  // sees the screen as each wait or pause begins
  std::optional<host::Key> WaitKey() override {
    ++waits;
    if (on_wait) on_wait();
    return PollKey();
  }
  std::optional<host::Key> PollKey() override {
    if (keys.empty()) return std::nullopt;
    const host::Key key = keys.front();
    keys.pop_front();
    return key;
  }
  void FlushTypeAhead() override { ++flushes; }
  int pauses = 0;
  void PauseUnlessKey(int) override {
    ++pauses;
    if (on_wait) on_wait();
  }
  int unread_waits = 0;
  void AwaitInputUnread() override {
    ++unread_waits;
    if (on_wait) on_wait();
  }
  std::uint8_t& ShiftFlags() override { return shift_flags; }
};

// Records the command lines and plays a scripted part for the program.
class FakeRunner final : public host::CommandRunner {
 public:
  std::vector<std::string> commands;
  std::string output;
  host::DosError error = host::kOk;
  std::function<void(std::string_view)> action;  // what the program does, if anything
  host::DosError Run(std::string_view command_line,
                     const std::function<void(std::string_view)>& out) override {
    commands.emplace_back(command_line);
    if (!output.empty()) out(output);
    if (action) action(command_line);
    return error;
  }
};

// Adds up the time asked for instead of sleeping.
class FakeTimer final : public host::Timer {
 public:
  long slept_microseconds = 0;
  int sleeps = 0;
  void SleepMicroseconds(long microseconds) override {
    slept_microseconds += microseconds;
    ++sleeps;
  }
};

inline dos::DriveTable DriveDAt(const std::string& host_directory) {
  dos::DriveTable drives;
  drives.Map('D', host_directory);
  return drives;
}

class FakeHost {
 public:
  TempFolder folder;
  posix::PosixFiles files{DriveDAt(folder.Host())};
  FakeClock clock;
  FakeProcess process;
  FakeStreams streams;
  host::VideoMemory video;
  FakeDisplay display;
  FakeKeyboard keyboard;
  FakeRunner runner;
  FakeTimer timer;
  host::Host host{files, clock, process, streams, video, display, keyboard, runner, timer};

  // Every line the screen showed: the rows gone, then the rows still there up to the last
  // written one.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = display.gone;
    int last = 0;
    for (int row = 1; row <= host::VideoMemory::kRows; ++row) {
      if (!RowText(video, row).empty() || row < video.cursors[0].row + 1) last = row;
    }
    for (int row = 1; row <= last; ++row) lines.push_back(RowText(video, row));
    return lines;
  }
};

}  // namespace orb::testing
