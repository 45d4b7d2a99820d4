// A site after orb's run, for the built orbmaint-run: the nodelist, its archive and the batch
// naming them, with a maintenance program of the test's own on PATH that records each call.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "orb_folder.h"
#include "run/archive_step.h"
#include "spawned.h"

namespace orb::testing {

// A maintenance program that appends its arguments as one line to CALLS and its
// ORB_HANDOFF_RETRY ("none" when unset) to RETRIES, sleeps the seconds in BIN/SLOW if there is
// one, copies the archive to COPY, appends a line to ENDS, and ends with the status in the file
// BIN/STATUS (0 when there is none).
inline constexpr const char* kRecordingMaint =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "echo \"$*\" >>\"$here/../CALLS\"\n"
    "echo \"${ORB_HANDOFF_RETRY-none}\" >>\"$here/../RETRIES\"\n"
    "if [ -f \"$here/SLOW\" ]; then sleep \"$(cat \"$here/SLOW\")\"; fi\n"
    "cp \"$2\" \"$here/../COPY\" && echo ended >>\"$here/../ENDS\"\n"
    "exit \"$(cat \"$here/STATUS\" 2>/dev/null || echo 0)\"\n";

inline std::string HandoffBatchOfSite() {
  return run::HandoffBatch("NODELIST.123", "NODELIST.Z23");
}

// The nodelist and an archive made at the same moment, as the file system counts it.
inline void PutHandoffFiles(const OrbFolder& folder, const std::string& nodelist,
                            const std::string& archive) {
  folder.root.Put(nodelist, "nodes\r\n");
  folder.root.Put(archive, "archive");
  std::filesystem::last_write_time(folder.root.path() / archive,
                                   std::filesystem::last_write_time(folder.root.path() / nodelist));
}

// The site: the archive as new as the nodelist (the boundary), the batch in the folder's top.
// The runner needs no orb beside ORB.CFG, and a snapshot of the folder is quicker without it.
inline void PutHandoffSite(const OrbFolder& folder) {
  std::filesystem::remove(folder.root.path() / folder.program / "orb");
  folder.PutTool("ORBMaint", kRecordingMaint);
  PutHandoffFiles(folder, "NL/NODELIST.123", "ARC/NODELIST.Z23");
  folder.root.Put("ZUZIROD.UDO", HandoffBatchOfSite());
}

// Runs orbmaint-run from the folder's top, found on PATH; standard error goes to ERR.
inline CommandResult RunHandoff(const OrbFolder& folder,
                                const std::string& arguments = "--site PROG") {
  return RunCommand(folder.Command("exec orbmaint-run " + arguments + " 2>ERR"),
                    std::chrono::seconds(90));
}

}  // namespace orb::testing
