// Code page 437, the character set of the text screen, and its way to and from Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orb::text::cp437 {

// The code point that a cell holding `byte` shows. Codes 0x01-0x1F and 0x7F are the graphic
// symbols the adapter draws for them (0x01 is U+263A); 0x00 shows as a blank.
char32_t ToUnicode(std::uint8_t byte);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// What the lead byte of a UTF-8 sequence of two to four bytes says: the sequence's length and
// the code point's bits it carries. Nothing for ASCII, a continuation byte or no UTF-8 at all.
struct Utf8Lead {
  std::size_t length = 0;
  char32_t bits = 0;
};
std::optional<Utf8Lead> ReadUtf8Lead(std::uint8_t lead);
// True for a code point that a sequence of `length` bytes may carry: in its shortest form, at
// most U+10FFFF, no surrogate.
bool IsValidUtf8CodePoint(char32_t code_point, std::size_t length);

// The UTF-8 sequence that starts at text[at]; an invalid one is given up after its first byte.
struct Utf8Decoded {
  std::optional<char32_t> code_point;  // nothing when the byte at the start is no valid UTF-8
  std::size_t length = 1;
};
Utf8Decoded DecodeUtf8(std::string_view text, std::size_t at);

// The UTF-8 form of what a cell holding `byte` shows.
std::string ToUtf8(std::uint8_t byte);

// The character sets a terminal may take the screen's symbols in.
enum class Charset {
  kUtf8,
  // ISO-8859-1: its symbols where it has them (ä, é, £, ½, §), else the ASCII stand-in.
  kLatin1,
  // Printable ASCII only: the stand-in of AsciiStandIn for every other symbol.
  kAscii,
};

// A printable ASCII character for what a cell holding `byte` shows: ASCII itself; a letter with
// an accent as the bare letter (é e, Ä A, ß s); box-drawing lines, single and double, as "-" and
// "|", with "+" for their corners and joints; the light, medium and dark shades as ".", ":" and
// "#", the full and half blocks as "#"; the small square 0xFE as "*"; arrows and triangles as
// "^", "v", "<" and ">"; other symbols as a character that looks alike (≥ >, ± +, ° o, ² 2) and
// "?" where there is none (½, ∞). Code 0 and 0xFF (no-break space) are a blank.
char AsciiStandIn(std::uint8_t byte);

// Appends what a cell holding `byte` shows, in `charset`.
void AppendIn(std::string& out, std::uint8_t byte, Charset charset);

// The byte whose symbol is `code_point`; ASCII stands for itself. Nothing when code page 437 has
// no such symbol.
std::optional<std::uint8_t> FromUnicode(char32_t code_point);

// Text of one byte a character, as names and command lines hold it, to and from UTF-8: bytes
// below 0x80 are ASCII both ways, 0x80-0xFF are the symbols above. The symbols drawn for the
// control codes and for 0x7F are no text: they have no form here, like every other character
// outside the table.
std::string TextToUtf8(std::string_view text);
// Nothing when a byte is not part of valid UTF-8 (a stray or missing continuation byte, an
// overlong form, a surrogate, past U+10FFFF) or a character has no form.
std::optional<std::string> TextFromUtf8(std::string_view utf8);
// Each character without a form, and each byte not part of valid UTF-8, becomes `substitute`.
std::string TextFromUtf8(std::string_view utf8, char substitute);

}  // namespace orb::text::cp437
