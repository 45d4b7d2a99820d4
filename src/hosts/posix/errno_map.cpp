/*
 * Translates errno values into DOS failure numbers and keeps the last nonzero one in a single
 * variable shared by the whole process, so a caller can clear it, let a translation happen and
 * then read which errno lay behind the DOS failure.
 */
#include "hosts/posix/errno_map.h"

#include <cerrno>

#include "dos/failures.h"

namespace orb::posix {

namespace {
int g_last_system_error = 0;
}  // namespace

int LastSystemError() {
  return g_last_system_error;
}

void ForgetSystemError() {
  g_last_system_error = 0;
}

host::DosError DosErrorFromErrno(int error_number, bool directory_missing) {
  // Zero leaves the kept value alone, so a later success does not erase an earlier failure; only
  // ForgetSystemError does.
  if (error_number != 0) g_last_system_error = error_number;
  switch (error_number) {
    case 0:
      return host::kOk;
    case ENOENT:
      return directory_missing ? dos::PATH_NOT_FOUND : dos::FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return dos::PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENXIO:  // a FIFO without a reader, a socket: no file to open
      return dos::PATH_FILE_ACCESS_ERROR;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::DISK_FULL;
    case EMFILE:
    case ENFILE:
      return dos::TOO_MANY_FILES;
    case EBADF:
      return dos::BAD_FILE_NUMBER;
    case ETXTBSY:
    case EBUSY:
      return dos::PERMISSION_DENIED;
    case ENOMEM:
      return dos::OUT_OF_MEMORY;
    case ENAMETOOLONG:
      return dos::BAD_FILE_NAME;
    case EIO:
    default:
      return dos::DEVICE_IO_ERROR;
  }
}

}  // namespace orb::posix
