// What the runner checks of a batch before its program may run: the batch's three lines, the
// site's settings, the two files it names (there, the archive no older than the nodelist), and
// the maintenance program. A refusal is said on standard error with its exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "handoff_run.h"

namespace orb::handoff {

// The exit statuses, as the manual page lists them.
enum Status {
  kDone = 0,           // handed on, or no batch: nothing to do
  kMaintFailed = 1,    // the maintenance program failed; the batch stays
  kUsage = 2,          // a wrong command line
  kBadBatch = 3,       // the batch cannot be read or is no hand-off batch
  kBadSettings = 4,    // the settings file cannot be read
  kFilesNotReady = 5,  // a named file is missing, or the archive is older than the nodelist
  kNoMaint = 6,        // the maintenance program is not found or cannot be started
  kNotMarked = 7,      // the batch could not be claimed, marked done or given back
  kLockHeld = 8,       // the hand-off's lock was not to be had; the batch stays
};

struct Options {
  std::optional<std::string> site;
  std::optional<std::string> config;
  std::optional<std::string> batch;
  std::optional<std::string> maint;
};

// A batch ready to be handed on: the program and the host paths it is given.
struct Checked {
  std::string maint;
  std::string nodelist;
  std::string archive;
};

// One line of ours on standard output.
void Say(std::string_view text);
// One line of ours on standard error; gives `status` back.
int Refuse(Status status, std::string_view text);

// The batch at `batch_path` checked; nothing, with the refusal said and its status in `status`,
// when it cannot be handed on.
std::optional<Checked> CheckBatch(const std::string& batch_path, const Options& options,
                                  RunnerHost& host, Status& status);

}  // namespace orb::handoff
