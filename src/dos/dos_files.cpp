/*
 * Passes file calls on to the host and turns each reported failure into a raised trap with a cause
 * text, except in the bulk closes, which ignore failures. If the trap returns, the caller gets a
 * neutral result such as kNoHandle, 0 or false. Files from OpenRead and OpenAppend stay in `open_`
 * with their names until closed, which lets later failures on a bare handle name the file and lets
 * CloseAll find what is left. Lock handles and the temporary file of ReplaceFile are not entered
 * there.
 */
#include "dos/dos_files.h"

#include <utility>

#include "dos/dos_names.h"
#include "dos/failures.h"

namespace orb::dos {

using host::FileHandle;
using host::kNoHandle;

// CloseAll drops the host's errors, so destruction raises no trap.
DosFiles::~DosFiles() {
  CloseAll();
}

std::string FailureCause(host::DosError error, const host::FailedFile& failed,
                         std::string_view name) {
  const std::string path = failed.host_path.empty() ? std::string(name) : failed.host_path;
  if (path.empty()) return {};
  return path + ": " + (failed.answer.empty() ? std::string(FailureText(error)) : failed.answer);
}

void DosFiles::Fail(host::DosError error, CodeLocation at, std::string_view name) {
  traps_.Raise(error, at, FailureCause(error, host_.DescribeFailure(name), name));
}

void DosFiles::RaiseFailure(host::DosError error, std::string_view name, CodeLocation at) {
  Fail(error == FILE_NOT_FOUND ? PATH_FILE_ACCESS_ERROR : error, at, name);
}

std::string DosFiles::RefusalCause(host::DosError error, std::string_view name) {
  // The host answered nothing wrong; whatever it last answered was another call's.
  const host::FailedFile failed{host_.DescribeFailure(name).host_path, {}};
  return FailureCause(error, failed, name);
}

// With an empty name, FailureCause can use only the host path, and gives no cause if that is
// missing too.
std::string DosFiles::NameOf(host::FileHandle file) const {
  const auto open = open_.find(file);
  return open == open_.end() ? std::string() : open->second;
}

host::FileHandle DosFiles::Opened(const host::DosResult<host::FileHandle>& opened,
                                  std::string_view name, CodeLocation at) {
  if (!opened.ok()) {
    Fail(opened.error, at, name);
    return host::kNoHandle;
  }
  open_[opened.value] = std::string(name);
  return opened.value;
}

host::FileHandle DosFiles::OpenRead(std::string_view name, CodeLocation at) {
  return Opened(host_.OpenRead(name), name, at);
}

host::FileHandle DosFiles::OpenAppend(std::string_view name, CodeLocation at) {
  return Opened(host_.OpenAppend(name), name, at);
}

std::size_t DosFiles::Read(host::FileHandle file, std::span<char> buffer, CodeLocation at) {
  const auto got = host_.Read(file, buffer);
  if (!got.ok()) {
    Fail(got.error, at, NameOf(file));
    return 0;
  }
  return got.value;
}

bool DosFiles::Checked(host::DosError error, CodeLocation at, std::string_view name) {
  if (error == host::kOk) return true;
  Fail(error, at, name);
  return false;
}

bool DosFiles::Write(host::FileHandle file, std::string_view bytes, CodeLocation at) {
  return Checked(host_.Write(file, bytes), at, NameOf(file));
}

void DosFiles::Close(host::FileHandle file, CodeLocation at) {
  // The name is copied first because erasing the entry destroys it, and a failed close still needs
  // it for the cause.
  const std::string name = NameOf(file);
  // The entry goes before the host call, so a handle whose close fails is not closed a second time
  // by CloseAll.
  if (open_.erase(file) == 0) return;
  const host::DosError error = host_.Close(file);
  if (error != host::kOk) Fail(error, at, name);
}

void DosFiles::CloseAll() {
  for (const auto& [file, name] : open_) host_.Close(file);
  open_.clear();
}

void DosFiles::CloseOpenedAs(std::string_view name) {
  for (auto file = open_.begin(); file != open_.end();) {
    // The comparison is exact, so "a.txt" does not close a file opened as "A.TXT".
    if (file->second == name) {
      host_.Close(file->first);
      file = open_.erase(file);
    } else {
      ++file;
    }
  }
}

bool DosFiles::Delete(std::string_view pattern, CodeLocation at) {
  return Checked(host_.Delete(pattern), at, pattern);
}

bool DosFiles::MakeDurable(std::string_view name, CodeLocation at) {
  return Checked(host_.MakeDurable(name), at, name);
}

bool DosFiles::MakeFolderDurable(std::string_view directory, CodeLocation at) {
  return Checked(host_.MakeFolderDurable(directory), at, directory);
}

DosFiles::Lock DosFiles::TakeLock(std::string_view name, int wait_milliseconds, CodeLocation at) {
  const host::DosResult<std::optional<host::FileHandle>> taken =
      host_.TakeLock(name, wait_milliseconds);
  // Success without a handle is how the host reports that the wait ran out, so no trap is raised
  // for it.
  if (taken.ok() && !taken.value) return {host::kNoHandle, true};
  // A lock file that cannot be made is no "File not found" to pass over.
  const host::DosError error = taken.error == FILE_NOT_FOUND ? PATH_FILE_ACCESS_ERROR : taken.error;
  if (error != host::kOk) {
    Fail(error, at, name);
    return {};
  }
  // Here the call succeeded and the busy case has returned, so a handle is present.
  return {*taken.value, false};
}

bool DosFiles::MakeDirectory(std::string_view name, CodeLocation at) {
  return Checked(host_.MakeDirectory(name), at, name);
}

std::vector<host::FoundFile> DosFiles::FindFiles(std::string_view pattern, CodeLocation at) {
  host::DosResult<std::vector<host::FoundFile>> found = host_.FindFiles(pattern);
  if (!found.ok()) {
    Fail(found.error, at, pattern);
    return {};
  }
  return std::move(found.value);
}

// Write, commit, close and rename run in that order, and the first error is the one reported. The
// rename comes last because until then the old file is untouched, and it is skipped unless all the
// earlier steps succeeded.
bool DosFiles::ReplaceFile(std::string_view name, std::string_view bytes, CodeLocation at) {
  std::string temporary;
  const auto created = host_.CreateTemporary(name, temporary);
  if (!created.ok()) {
    Fail(created.error == FILE_NOT_FOUND ? PATH_FILE_ACCESS_ERROR : created.error, at, name);
    return false;
  }
  host::DosError error = host_.Write(created.value, bytes);
  if (error == host::kOk) error = host_.Commit(created.value);
  // The close runs even after a failed write or commit, so the handle is not leaked; its own error
  // counts only when nothing failed before it.
  const host::DosError close_error = host_.Close(created.value);
  if (error == host::kOk) error = close_error;
  if (error == host::kOk) error = host_.Rename(temporary, name);
  if (error != host::kOk) {
    if (error == FILE_NOT_FOUND) error = PATH_FILE_ACCESS_ERROR;
    // The cleanup comes first, since the trap may end the program; the system's answer is taken
    // before it.
    const host::FailedFile failed = host_.DescribeFailure(name);
    host_.RemoveTemporary(temporary);
    traps_.Raise(error, at, FailureCause(error, failed, name));
    return false;
  }
  return true;
}

}  // namespace orb::dos
