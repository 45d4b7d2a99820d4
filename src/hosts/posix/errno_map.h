// One table from POSIX errno values to DOS failure numbers.
#pragma once

#include "host/host.h"

namespace orb::posix {

// The DOS failure number for `error_number`. A missing entry is 53 "File not found", or 76
// "Path not found" when the caller knows that a directory on the way is what is missing.
host::DosError DosErrorFromErrno(int error_number, bool directory_missing = false);

// The errno that DosErrorFromErrno last turned into a failure, kept for the diagnostic line that
// names the system's answer; 0 when none came since ForgetSystemError.
int LastSystemError();
void ForgetSystemError();

}  // namespace orb::posix
