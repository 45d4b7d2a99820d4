// orbmaint-run: does what the DOS command interpreter did with ZUZIROD.UDO. It reads the hand-off
// batch, finds the nodelist and the archive it names in the folders of the site's ORB.CFG, and
// runs the operator's maintenance program (ORBMaint.BAT or its counterpart) with their host
// paths. A batch is handed on once: under the hand-off's lock ZUZIROD.LCK, which orb takes too,
// the runner claims it as ZUZIROD.RUN before the program starts and marks that claim done as
// ZUZIROD.UDO.done after the program succeeds. A claim that a dead runner left is handed on
// again with ORB_HANDOFF_RETRY=1 in the program's environment, never silently.
// What it asks of the machine goes through a RunnerHost, one for each host.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/host.h"

namespace orb::handoff {

// When a file was last written, in the host's own units: only compared.
struct WriteTime {
  std::int64_t seconds = 0;
  std::int64_t fraction = 0;
  auto operator<=>(const WriteTime&) const = default;
};

// How the maintenance program ended, or why it could not be started.
struct MaintEnd {
  bool started = false;
  bool succeeded = false;
  std::string how;  // "exit status 3", "signal Killed"; or the reason it was not started
};

class RunnerHost {
 public:
  virtual ~RunnerHost() = default;
  // The file services of the site, through which ORB.CFG and the named files are found.
  virtual host::FileServices& Files() = 0;
  // Pins the folder of the settings file (a host path from the root) as the program folder and
  // gives the DOS name of the settings file in it.
  virtual std::string SettingsName(const std::string& host_path) = 0;
  // The DOS name, for Files(), of a host path.
  virtual std::string DosName(const std::string& host_path) = 0;
  // The settings file's host path from the root: ORB.CFG in the site folder, or the file named.
  virtual std::string AbsolutePath(const std::string& host_path) = 0;
  virtual bool Missing(const std::string& host_path) = 0;
  // The whole of a regular file of at most `largest` bytes, or nothing with the reason in `why`.
  virtual std::optional<std::string> ReadSmallFile(const std::string& host_path,
                                                   std::size_t largest, std::string& why) = 0;
  // The write time of a regular file; nothing when it is not one.
  virtual std::optional<WriteTime> RegularFileTime(const std::string& host_path) = 0;
  // The maintenance program: `wanted`, or the first of `names`, as the host's command
  // interpreter finds a program.
  virtual std::optional<std::string> FindProgram(const std::optional<std::string>& wanted,
                                                 std::span<const std::string_view> names) = 0;
  // Runs the program with the two paths, its standard files ours, and waits for it. Its
  // environment is ours with ORB_HANDOFF_RETRY=1 when `retry`, and without that variable else.
  virtual MaintEnd RunProgram(const std::string& program, const std::string& first,
                              const std::string& second, bool retry) = 0;
  // Renames, replacing `to`; the system's words when it fails, else empty.
  virtual std::string Rename(const std::string& from, const std::string& to) = 0;
  // Where the maintenance program is looked for, for the message that it is not there.
  virtual std::string_view SearchedPlaces() = 0;
};

int Run(int argc, char** argv, RunnerHost& host);

}  // namespace orb::handoff
