// The hand-off batch ZUZIROD.UDO and the files beside it in the current directory, which orb and
// orbmaint-run share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"

namespace orb::run {

// The hand-off batch, written in the current directory.
inline constexpr std::string_view HANDOFF_BATCH_NAME = "ZUZIROD.UDO";
// The batch of a run whose archive is not yet known to be whole, in the current directory
// beside ZUZIROD.UDO: renamed to ZUZIROD.UDO once the archive reads back whole, by this run or,
// when this one was killed or failed, by a later run that finds the archive made.
inline constexpr std::string_view HANDOFF_PENDING_NAME = "ZUZIROD.NEW";
// A batch that orbmaint-run has claimed and is handing on; one that is there while nobody holds
// the lock was left by a runner that died before it marked it done.
inline constexpr std::string_view HANDOFF_CLAIM_NAME = "ZUZIROD.RUN";
// The advisory lock that orb holds for its removals and its batch, and orbmaint-run from reading
// the batch until its mark is made. The file stays; the lock goes with its holder.
inline constexpr std::string_view HANDOFF_LOCK_NAME = "ZUZIROD.LCK";
// How long a run waits for a hand-off in progress before it gives up.
inline constexpr int HANDOFF_WAIT_MILLISECONDS = 60'000;

// The hand-off's lock, held from TakeLock until this goes, however the step that took it ends
// (a fatal stop unwinds through it); the system lets it go, too, however the process ends.
class HeldLock {
 public:
  HeldLock(host::FileServices& files, host::FileHandle handle) : files_(files), handle_(handle) {}
  ~HeldLock() { files_.Close(handle_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  host::FileServices& files_;
  host::FileHandle handle_;
};

// The three lines of ZUZIROD.UDO.
std::string HandoffBatch(std::string_view nodelist_file_name, std::string_view archive_file_name);

// The nodelist and archive that a batch names: DOS names without a folder, as its third line
// gives them.
struct HandedOnFiles {
  std::string nodelist;
  std::string archive;
};
// The files of a batch of the form HandoffBatch writes (three CR LF lines: "@Echo Off", an Echo
// line, "ORBMaint.BAT" with two 8.3 names); nothing, with the reason in `why`, for any other bytes.
std::optional<HandedOnFiles> FilesNamedBy(std::string_view batch, std::string& why);

}  // namespace orb::run
