// One table from Windows' GetLastError codes to DOS failure numbers.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace orb::platform {

// The DOS failure number for the Windows error `code`. A missing entry is 53 "File not found",
// or 76 "Path not found" when the caller knows that a directory on the way is what is missing.
DosError DosErrorFromWin32(std::uint32_t code, bool directory_missing = false);

}  // namespace orb::platform
