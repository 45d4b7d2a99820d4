// ORB.LOG: one block of lines per run with -Log, appended and never shortened.
#pragma once

#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "host/host.h"

namespace orb::log {

class ActivityLog {
 public:
  ActivityLog(dos::DosFiles& files, host::Clock& clock) : files_(files), clock_(clock) {}

  // Switches the log on, opens "ORB.LOG" in the program directory for appending and writes the
  // separator, the begin record and the command line.
  void LogOpen(std::string_view program_directory, std::string_view command_tail);
  // One timed line: the time of day, then the text (which begins with a blank).
  void LogLine(std::string_view text);
  // The end record, at the normal end of a run.
  void LogClose();

  bool active() const { return active_; }

 private:
  void WriteLine(std::string line);

  dos::DosFiles& files_;
  host::Clock& clock_;
  host::FileHandle file_ = host::kNoHandle;
  bool active_ = false;
};

// The time rounded to the nearest second; 50 hundredths or more count up, into the date too.
host::DateTime RoundToSecond(host::DateTime time);
// "MM-DD-YYYY" and "HH:MM:SS".
std::string LogDate(const host::DateTime& time);
std::string LogTime(const host::DateTime& time);

}  // namespace orb::log
