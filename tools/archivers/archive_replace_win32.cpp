// The new archive's temporary file on Windows: ORB's own temporary files, so that a run of
// either program removes what a killed run of the other left. Its folder and the archive are
// the names' Windows paths (host_names.h).
#include <algorithm>

#include "archivers/archive_files.h"
#include "archivers/host_names.h"
#include "hosts/win32/win32_error_map.h"
#include "hosts/win32/win32_temporary_files.h"
#include "hosts/win32/win32_text.h"

namespace orb::archivers {

namespace {

std::wstring WindowsFolderOf(const std::string& path) {
  return HostPath(FolderOf(path)).wstring();
}

// The system's words for the failure, in the code page 437 of the archivers' messages.
std::string Reason(DWORD code) {
  const std::wstring answer = win32::SystemAnswer(code);
  return "cannot be written: " + (answer.empty() ? "error " + std::to_string(code)
                                                 : win32::DosFromWide(answer, win32::kNoDosSymbol));
}

}  // namespace

void RemoveStaleTemporaries(const std::string& path) {
  win32::Win32TemporaryFiles::RemoveStale(WindowsFolderOf(path));
}

bool ReplaceWholeFile(const std::string& path,
                      const std::function<bool(const ByteWriter&)>& produce, std::string& error) {
  win32::Win32TemporaryFiles temporaries;
  std::wstring temporary;
  std::string leaf;
  HANDLE file = temporaries.Make(WindowsFolderOf(path), temporary, leaf);
  if (file == INVALID_HANDLE_VALUE) {
    error = Reason(GetLastError());
    return false;
  }
  DWORD failure = 0;
  const bool produced = produce([&](std::string_view bytes) {
    while (!bytes.empty()) {
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
      DWORD written = 0;
      if (WriteFile(file, bytes.data(), piece, &written, nullptr) == 0 || written == 0) {
        failure = written == 0 && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError();
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  });
  if (produced && FlushFileBuffers(file) == 0) failure = GetLastError();
  CloseHandle(file);
  const std::wstring target = HostPath(path).wstring();
  if (produced && failure == 0) {
    // The temporary file is hidden; the archive is not, and is new since the last backup.
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      failure = GetLastError();
    }
  }
  if (!produced || failure != 0) {
    DeleteFileW(temporary.c_str());
    error = failure != 0 ? Reason(failure) : std::string("cannot be written");
    return false;
  }
  return true;
}

}  // namespace orb::archivers
