// The system's file operations: host file services whose failures go to the armed trap.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "dos/traps.h"
#include "host/host.h"

namespace orb::dos {

// "host path: answer" of a failed call on `name`, the failure's own text where the system gave
// no answer, and the DOS name where the host gave no path: the cause of a diagnostic line.
std::string FailureCause(host::DosError error, const host::FailedFile& failed,
                         std::string_view name);

// Every operation either succeeds or raises its failure number. When the trap resumes, the
// operation returns with no effect (kNoHandle, 0 bytes, false) and the caller goes on.
class DosFiles {
 public:
  DosFiles(host::FileServices& host, TrapDispatcher& traps) : host_(host), traps_(traps) {}
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  host::FileHandle OpenRead(std::string_view name, CodeLocation at = CodeLocation::Here());
  host::FileHandle OpenAppend(std::string_view name, CodeLocation at = CodeLocation::Here());
  std::size_t Read(host::FileHandle file, std::span<char> buffer,
                   CodeLocation at = CodeLocation::Here());
  bool Write(host::FileHandle file, std::string_view bytes, CodeLocation at = CodeLocation::Here());
  // Closing a handle that is not open does nothing, so a file may be closed twice.
  void Close(host::FileHandle file, CodeLocation at = CodeLocation::Here());
  void CloseAll();
  // Closes every file opened under this name, as it was given; the outcome is not looked at.
  void CloseOpenedAs(std::string_view name);
  bool Delete(std::string_view pattern, CodeLocation at = CodeLocation::Here());
  // Makes a file that another program wrote durable on the disk (see the host's MakeDurable).
  bool MakeDurable(std::string_view name, CodeLocation at = CodeLocation::Here());
  // Makes a folder's entries durable (see the host's MakeFolderDurable).
  bool MakeFolderDurable(std::string_view directory, CodeLocation at = CodeLocation::Here());
  bool MakeDirectory(std::string_view name, CodeLocation at = CodeLocation::Here());
  // Takes the advisory lock of a file (see the host's TakeLock). The handle is not one of this
  // object's files: it is let go with the host's Close, which never raises.
  struct Lock {
    host::FileHandle handle = host::kNoHandle;  // kNoHandle when busy or the trap resumed
    bool busy = false;                          // another process held it all the wait
  };
  Lock TakeLock(std::string_view name, int wait_milliseconds,
                CodeLocation at = CodeLocation::Here());
  // The ordinary files that match a wildcard name; none when the trap resumes.
  std::vector<host::FoundFile> FindFiles(std::string_view pattern,
                                         CodeLocation at = CodeLocation::Here());

  // Writes a whole file so that it is never seen half written: the bytes go to a temporary
  // file in the same directory, which then replaces the old file. On a failure the old file
  // stays as it was and no temporary file is left. A replace never fails with "File not found",
  // which a trap may pass over: its own temporary file gone is an access failure.
  bool ReplaceFile(std::string_view name, std::string_view bytes,
                   CodeLocation at = CodeLocation::Here());

  // Raises the failure of a host call on `name` that the step made itself, with the host path
  // and the system's answer; never as the "File not found" that a trap may pass over, since the
  // call's file was there a moment before.
  void RaiseFailure(host::DosError error, std::string_view name,
                    CodeLocation at = CodeLocation::Here());

  // The cause to raise with a failure that the system finds itself on the file `name` (a
  // read-only file it will not try to delete): its host path, as every file failure names.
  std::string RefusalCause(host::DosError error, std::string_view name);

  host::FileServices& host() { return host_; }
  TrapDispatcher& traps() { return traps_; }

 private:
  // Raises the failure of a call on the file `name`, with the host path and the system's answer.
  void Fail(host::DosError error, CodeLocation at, std::string_view name);
  // The name a handle was opened by; empty for one this object does not know.
  std::string NameOf(host::FileHandle file) const;
  // Registers a handle that opened, or raises the failure.
  host::FileHandle Opened(const host::DosResult<host::FileHandle>& opened, std::string_view name,
                          CodeLocation at);
  // True for success, else raises the failure.
  bool Checked(host::DosError error, CodeLocation at, std::string_view name);

  host::FileServices& host_;
  TrapDispatcher& traps_;
  std::map<host::FileHandle, std::string> open_;  // each with the name it was opened by
};

}  // namespace orb::dos
