/*
 * Finds the text of a failure number by walking a constant table from front to back, so the
 * numbers may have gaps.
 */
#include "dos/failures.h"

#include <array>
#include <utility>

namespace orb::dos {

std::string_view FailureText(int number) {
  // The size counts the entries and must grow with them. One left too large would add entries of
  // number 0 with an empty text, which 0 would then match.
  static constexpr std::array<std::pair<int, std::string_view>, 15> kTexts{{
      {ILLEGAL_FUNCTION_CALL, "Illegal function call"},
      {OUT_OF_MEMORY, "Out of memory"},
      {BAD_FILE_NUMBER, "Bad file name or number"},
      {FILE_NOT_FOUND, "File not found"},
      {FILE_ALREADY_OPEN, "File already open"},
      {DEVICE_IO_ERROR, "Device I/O error"},
      {DISK_FULL, "Disk full"},
      {INPUT_PAST_END, "Input past end of file"},
      {BAD_FILE_NAME, "Bad file name"},
      {TOO_MANY_FILES, "Too many files"},
      {PERMISSION_DENIED, "Permission denied"},
      {DISK_NOT_READY, "Disk not ready"},
      {DISK_MEDIA_ERROR, "Disk-media error"},
      {PATH_FILE_ACCESS_ERROR, "Path/File access error"},
      {PATH_NOT_FOUND, "Path not found"},
  }};
  for (const auto& [code, text] : kTexts) {
    if (code == number) return text;
  }
  return "Unprintable error";
}

}  // namespace orb::dos
