/*
 * Folds POSIX error numbers into the few DOS failure numbers callers report; several share one,
 * and an unlisted one becomes 57.
 */
#include "host/posix/errno_map.h"

#include <cerrno>

namespace orb::platform {

DosError DosErrorFromErrno(int error_number, bool directory_missing) {
  switch (error_number) {
    case 0:
      return kOk;
    case ENOENT:
      // ENOENT does not tell a missing file from a missing folder, so the caller says which it
      // would be.
      return directory_missing ? 76 : 53;
    case ENOTDIR:
    case ELOOP:
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENXIO:  // a FIFO without a reader, a socket: no file to open
      return 75;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EMFILE:
    case ENFILE:
      return 67;
    case EBADF:
      return 52;
    case ETXTBSY:
    case EBUSY:
      return 70;
    case ENOMEM:
      return 7;
    case ENAMETOOLONG:
      return 64;
    case EIO:
    default:
      return 57;
  }
}

}  // namespace orb::platform
