// The failure numbers that file, text and command operations raise, with their standard texts.
// The one table of them, for every layer and every host: a failure is named here, never written
// as a bare number. It includes nothing of the system's own, so a host may include it as well; a
// number here is the host::DosError that the host seam returns.
#pragma once

#include <string_view>

namespace orb::dos {

inline constexpr int ILLEGAL_FUNCTION_CALL = 5;
inline constexpr int OUT_OF_MEMORY = 7;
inline constexpr int BAD_FILE_NUMBER = 52;
inline constexpr int FILE_NOT_FOUND = 53;
inline constexpr int FILE_ALREADY_OPEN = 55;
inline constexpr int DEVICE_IO_ERROR = 57;
inline constexpr int DISK_FULL = 61;
inline constexpr int INPUT_PAST_END = 62;
inline constexpr int BAD_FILE_NAME = 64;
inline constexpr int TOO_MANY_FILES = 67;
inline constexpr int PERMISSION_DENIED = 70;
inline constexpr int DISK_NOT_READY = 71;
inline constexpr int DISK_MEDIA_ERROR = 72;
inline constexpr int PATH_FILE_ACCESS_ERROR = 75;
inline constexpr int PATH_NOT_FOUND = 76;

// The standard text of a failure number; "Unprintable error" for a number without one.
std::string_view FailureText(int number);

}  // namespace orb::dos
