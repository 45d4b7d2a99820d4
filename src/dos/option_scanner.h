// Options are found by a plain substring search of the command tail, in any order and case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orb::dos {

// The longest value that ParseOptionValue accepts, in characters.
inline constexpr std::size_t VALUE_MAX = 8;

// True when the word, blanks trimmed and upper-cased, occurs anywhere in the upper-cased text.
bool FindOption(std::string_view word, std::string_view text);

enum class OptionValueResult : int { Taken = 0, Missing = -1, Invalid = -2 };

struct OptionValue {
  OptionValueResult result = OptionValueResult::Missing;
  std::string value;  // meaningful when result is Taken
};

// The word written right after the first occurrence of `word` in the command tail.
OptionValue ParseOptionValue(std::string_view word, std::string_view command_tail);

}  // namespace orb::dos
