// One table from Windows' GetLastError codes to DOS failure numbers.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace orb::win32 {

// The DOS failure number for the Windows error `code`. A missing entry is 53 "File not found",
// or 76 "Path not found" when the caller knows that a directory on the way is what is missing.
host::DosError DosErrorFromWin32(std::uint32_t code, bool directory_missing = false);

// The code that DosErrorFromWin32 last turned into a failure, kept for the diagnostic line that
// names the system's answer; 0 when none came since ForgetSystemError.
std::uint32_t LastSystemError();
void ForgetSystemError();

// What Windows says of the error `code` (FormatMessage), as one line without its end or its
// full stop ("Access is denied"); empty when it says nothing.
std::wstring SystemAnswer(std::uint32_t code);

}  // namespace orb::win32
