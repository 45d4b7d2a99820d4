// Code page 437, the character set of the text screen, and its way to and from Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orb::platform::cp437 {

// The code point that a cell holding `byte` shows. Codes 0x01-0x1F and 0x7F are the graphic
// symbols the adapter draws for them (0x01 is U+263A); 0x00 shows as a blank.
char32_t ToUnicode(std::uint8_t byte);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// The UTF-8 form of what a cell holding `byte` shows.
std::string ToUtf8(std::uint8_t byte);

// The byte whose symbol is `code_point`; ASCII stands for itself. Nothing when code page 437 has
// no such symbol.
std::optional<std::uint8_t> FromUnicode(char32_t code_point);

}  // namespace orb::platform::cp437
