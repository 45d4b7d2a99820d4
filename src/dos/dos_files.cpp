/*
 * Passes file operations to the host and turns the error codes it returns into raises on the trap
 * dispatcher, so a caller gets a result or, when the handler returns, an empty one. Handles opened
 * here stay in open_ under the name given, and every way of closing them, the destructor included,
 * works from that map. CloseAll and CloseOpenedAs raise nothing.
 */
#include "dos/dos_files.h"

#include <utility>

#include "dos/dos_names.h"
#include "dos/failures.h"

namespace orb {

using platform::FileHandle;
using platform::kNoHandle;

DosFiles::~DosFiles() {
  CloseAll();
}

void DosFiles::Fail(platform::DosError error, CodeLocation at) {
  traps_.Raise(error, at);
}

FileHandle DosFiles::Opened(const platform::DosResult<FileHandle>& opened, std::string_view name,
                            CodeLocation at) {
  if (!opened.ok()) {
    Fail(opened.error, at);
    return kNoHandle;
  }
  open_[opened.value] = std::string(name);
  return opened.value;
}

FileHandle DosFiles::OpenRead(std::string_view name, CodeLocation at) {
  return Opened(host_.OpenRead(name), name, at);
}

FileHandle DosFiles::OpenAppend(std::string_view name, CodeLocation at) {
  return Opened(host_.OpenAppend(name), name, at);
}

std::size_t DosFiles::Read(FileHandle file, std::span<char> buffer, CodeLocation at) {
  const auto got = host_.Read(file, buffer);
  if (!got.ok()) {
    Fail(got.error, at);
    return 0;
  }
  return got.value;
}

bool DosFiles::Checked(platform::DosError error, CodeLocation at) {
  if (error == platform::kOk) return true;
  Fail(error, at);
  return false;
}

bool DosFiles::Write(FileHandle file, std::string_view bytes, CodeLocation at) {
  return Checked(host_.Write(file, bytes), at);
}

void DosFiles::Close(FileHandle file, CodeLocation at) {
  // The entry goes before the host call: if the trap throws out of Fail, CloseAll does not close
  // the same handle again.
  if (open_.erase(file) == 0) return;
  const platform::DosError error = host_.Close(file);
  if (error != platform::kOk) Fail(error, at);
}

void DosFiles::CloseAll() {
  for (const auto& [file, name] : open_) host_.Close(file);
  open_.clear();
}

void DosFiles::CloseOpenedAs(std::string_view name) {
  for (auto file = open_.begin(); file != open_.end();) {
    // An exact comparison: a file opened as "a.txt" is not closed under "A.TXT".
    if (file->second == name) {
      host_.Close(file->first);
      file = open_.erase(file);
    } else {
      ++file;
    }
  }
}

bool DosFiles::Delete(std::string_view pattern, CodeLocation at) {
  return Checked(host_.Delete(pattern), at);
}

bool DosFiles::MakeDirectory(std::string_view name, CodeLocation at) {
  return Checked(host_.MakeDirectory(name), at);
}

std::vector<platform::FoundFile> DosFiles::FindFiles(std::string_view pattern, CodeLocation at) {
  platform::DosResult<std::vector<platform::FoundFile>> found = host_.FindFiles(pattern);
  if (!found.ok()) {
    Fail(found.error, at);
    return {};
  }
  return std::move(found.value);
}

bool DosFiles::ReplaceFile(std::string_view name, std::string_view bytes, CodeLocation at) {
  std::string temporary;
  // This handle never enters open_, so it has to be closed here on every path, before anything is
  // raised.
  const auto created = host_.CreateTemporary(name, temporary);
  if (!created.ok()) {
    Fail(created.error == FILE_NOT_FOUND ? PATH_FILE_ACCESS_ERROR : created.error, at);
    return false;
  }
  platform::DosError error = host_.Write(created.value, bytes);
  if (error == platform::kOk) error = host_.Commit(created.value);
  const platform::DosError close_error = host_.Close(created.value);
  // The first error wins: a write that fails with 61 is still followed by the close, but 61 is
  // what gets raised. The rename runs only after write, commit and close have all succeeded.
  if (error == platform::kOk) error = close_error;
  if (error == platform::kOk) error = host_.Rename(temporary, name);
  if (error != platform::kOk) {
    if (error == FILE_NOT_FOUND) error = PATH_FILE_ACCESS_ERROR;
    // The cleanup comes first: the trap may end the program.
    host_.RemoveTemporary(temporary);
    Fail(error, at);
    return false;
  }
  return true;
}

}  // namespace orb
