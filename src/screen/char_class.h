// Character classes, one bit each, for masks of what may be typed into a field.
#pragma once

#include <cstdint>
#include <string_view>

namespace orb::screen {

inline constexpr int CLASS_LETTER = 1;   // A-Z, a-z
inline constexpr int CLASS_DIGIT = 2;    // 0-9
inline constexpr int CLASS_OTHER = 4;    // every other code from 33 to 126
inline constexpr int CLASS_CONTROL = 8;  // 0-31 and 127
inline constexpr int CLASS_HIGH = 16;    // 128-255
inline constexpr int CLASS_BLANK = 32;   // 32

int CharClass(std::uint8_t character);

// 1-based position of the first character whose class is in the mask's low byte; 0 for none.
int FindCharClass(std::string_view text, int mask);

}  // namespace orb::screen
