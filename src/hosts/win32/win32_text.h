// Text between the system's code page 437 and the UTF-16 that Windows takes names and console
// cells in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orb::win32 {

// Code page 437 text (a name, a command line) as UTF-16: bytes below 0x80 are ASCII, the others
// the symbols they stand for.
std::wstring WideFromDos(std::string_view text);

// UTF-16 as code page 437 text; nothing when a character has no code page 437 form.
std::optional<std::string> DosFromWide(std::wstring_view text);
// Each character without a form becomes `substitute`.
std::string DosFromWide(std::wstring_view text, char substitute);

// Windows text and UTF-8, as host paths are given to the system's messages and taken back.
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view utf8);

// What stands for a character that code page 437 has no symbol for: "\xA8", the inverted
// question mark, as on the POSIX host. Not "?", which in a command line asks for the usage
// screen.
inline constexpr char kNoDosSymbol = '\xA8';

}  // namespace orb::win32
