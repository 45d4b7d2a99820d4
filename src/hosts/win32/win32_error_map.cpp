/*
 * Translates Windows error codes into DOS failure numbers and remembers the latest failing code
 * for a later message. A caller clears the memory with ForgetSystemError before an operation,
 * DosErrorFromWin32 fills it on failure, and LastSystemError with SystemAnswer then gives the
 * text.
 */
#include "hosts/win32/win32_error_map.h"

#include <windows.h>

#include "dos/failures.h"

namespace orb::win32 {

namespace {
// Shared by the whole process: a later failure overwrites an earlier one, so read it before making
// further calls.
std::uint32_t g_last_system_error = 0;
}  // namespace

std::uint32_t LastSystemError() {
  return g_last_system_error;
}

void ForgetSystemError() {
  g_last_system_error = 0;
}

std::wstring SystemAnswer(std::uint32_t code) {
  wchar_t* text = nullptr;
  // Windows allocates the buffer and stores its address in text, hence the cast and the LocalFree.
  // Inserts such as %1 are left as they are, because no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring answer;
  if (length > 0 && text != nullptr) answer.assign(text, length);
  if (text != nullptr) LocalFree(text);
  // "Access is denied.\r\n": one line, without its end.
  while (!answer.empty() && (answer.back() == L'\n' || answer.back() == L'\r' ||
                             answer.back() == L' ' || answer.back() == L'.')) {
    answer.pop_back();
  }
  return answer;
}

host::DosError DosErrorFromWin32(std::uint32_t code, bool directory_missing) {
  // Success does not clear the remembered code, so cleanup that succeeds after a failure keeps the
  // cause.
  if (code != ERROR_SUCCESS) g_last_system_error = code;
  switch (code) {
    case ERROR_SUCCESS:
      return host::kOk;
    case ERROR_FILE_NOT_FOUND:
      return directory_missing ? dos::PATH_NOT_FOUND : dos::FILE_NOT_FOUND;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:
      return dos::PATH_NOT_FOUND;
    case ERROR_INVALID_DRIVE:
      return dos::PATH_NOT_FOUND;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANNOT_MAKE:
    case ERROR_DIR_NOT_EMPTY:
      return dos::PATH_FILE_ACCESS_ERROR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return dos::DISK_FULL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return dos::TOO_MANY_FILES;
    case ERROR_INVALID_HANDLE:
      return dos::BAD_FILE_NUMBER;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return dos::PERMISSION_DENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return dos::OUT_OF_MEMORY;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return dos::BAD_FILE_NAME;
    case ERROR_NOT_READY:
      return dos::DISK_NOT_READY;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
      return dos::DISK_MEDIA_ERROR;
    // Unlisted codes share one DOS number; the exact code stays available through LastSystemError.
    default:
      return dos::DEVICE_IO_ERROR;
  }
}

}  // namespace orb::win32
