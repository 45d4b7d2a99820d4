// The command tail every option test works on.
#pragma once

#include <string>
#include <string_view>

namespace orb::dos {

// Ends before a CR or a NUL, drops leading blanks, upper-cases a-z; trailing blanks stay.
std::string NormalizeCommandTail(std::string_view command_line);

}  // namespace orb::dos
