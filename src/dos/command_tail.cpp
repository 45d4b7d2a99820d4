/*
 * Reduces a raw command line to the text that options are matched against; one of blanks alone
 * becomes empty.
 */
#include "dos/command_tail.h"

#include "dos/dos_names.h"

namespace orb::dos {

std::string NormalizeCommandTail(std::string_view command_line) {
  // The explicit length keeps the NUL in the set, where a plain literal would end before it.
  const std::size_t end = command_line.find_first_of(std::string_view("\r\0", 2));
  std::string_view tail = command_line.substr(0, end);
  const std::size_t start = tail.find_first_not_of(' ');
  tail = start == std::string_view::npos ? std::string_view() : tail.substr(start);
  return UpperCase(tail);
}

}  // namespace orb::dos
