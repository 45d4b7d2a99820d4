/*
 * Converts between code page 437 bytes and Unicode, UTF-8, Latin-1 and ASCII. Going out, ToUnicode
 * looks a byte up in the tables and AppendIn encodes the result for the chosen charset. Coming in,
 * DecodeUtf8 yields code points and FromUnicode searches a reverse table built from the same data.
 * Codes below 0x20 have two readings: symbols when a screen cell is shown, control characters when
 * text is converted, and TextByte and TextToUtf8 keep to the second.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orb::text::cp437 {

namespace {

// Codes 0x00-0x1F as the adapter's character generator draws them.
constexpr std::array<char16_t, 32> kLow = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

constexpr char16_t kHouse = u'\u2302';  // code 0x7F

// Codes 0x80-0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

// AsciiStandIn of 0x00-0x1F, 0x7F and 0x80-0xFF.
constexpr std::string_view kAsciiLow = " ******.*o*****o><|!PS-|^v><+-^v";
constexpr char kAsciiHouse = '^';
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>"
    ".:#|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "asGpSsutFOOd?fen"
    "=+><?"
    "?/~o..vn2* ";

// Code point -> byte for every symbol but plain ASCII, sorted for a binary search.
using ReverseTable = std::array<std::pair<char16_t, std::uint8_t>, 32 + 1 + 128 - 1>;

// Fills all 160 entries: 31 low symbols, the one at 0x7F and 128 high ones. Byte 0 is left out
// because it shows as a space, which is plain ASCII.
ReverseTable MakeReverse() {
  ReverseTable table{};
  std::size_t at = 0;
  for (int byte = 1; byte < 32; ++byte) {
    table[at++] = {kLow[static_cast<std::size_t>(byte)], static_cast<std::uint8_t>(byte)};
  }
  table[at++] = {kHouse, 0x7F};
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    table[at++] = {kHigh[static_cast<std::size_t>(byte - 0x80)], static_cast<std::uint8_t>(byte)};
  }
  // Pairs sort by code point first, the order that the search in FromUnicode relies on.
  std::sort(table.begin(), table.end());
  return table;
}

// The byte of a character of text: ASCII, or a symbol of 0x80-0xFF.
std::optional<std::uint8_t> TextByte(char32_t code_point) {
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
  const std::optional<std::uint8_t> byte = FromUnicode(code_point);
  // Symbols of the low codes are refused, as their bytes would act as controls in text: U+2022
  // maps to 0x07, the bell.
  if (!byte || *byte < 0x80) return std::nullopt;
  return byte;
}

// Each decoding step adds one byte. Without a substitute the first character that has no byte ends
// the conversion with no result; with one, a result is always returned.
std::optional<std::string> FromUtf8(std::string_view utf8, std::optional<char> substitute) {
  std::string text;
  text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Decoded decoded = DecodeUtf8(utf8, at);
    // The length must be at least 1 even for a failed decoding, or the loop would stand still.
    at += decoded.length;
    const std::optional<std::uint8_t> byte =
        decoded.code_point ? TextByte(*decoded.code_point) : std::nullopt;
    if (byte) {
      text.push_back(static_cast<char>(*byte));
    } else if (substitute) {
      text.push_back(*substitute);
    } else {
      return std::nullopt;
    }
  }
  return text;
}

}  // namespace

// The caller keeps `at` below the text's size, since the lead byte is read unchecked.
Utf8Decoded DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) return {lead, 1};
  const std::optional<Utf8Lead> sequence = ReadUtf8Lead(lead);
  if (!sequence) return {};
  const std::size_t length = sequence->length;
  char32_t code_point = sequence->bits;
  // A sequence cut off by the end of the text fails here, before its missing bytes are read.
  if (text.size() - at < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[at + i]);
    if ((byte & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E2 94 80 starts with 2, becomes 0x94, then 0x2500.
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  // The length is passed along because an overlong form shows only when the value is compared with
  // the bytes used.
  if (!IsValidUtf8CodePoint(code_point, length)) return {};
  return {code_point, length};
}

char32_t ToUnicode(std::uint8_t byte) {
  // Byte 0 comes out as a space, so no NUL reaches the output.
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return kHouse;
  if (byte >= 0x80) return kHigh[byte - 0x80u];
  return byte;
}

void AppendUtf8(std::string& out, char32_t code_point) {
  const auto put = [&out](std::uint32_t value) { out.push_back(static_cast<char>(value)); };
  const std::uint32_t c = code_point;
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // The lead byte carries the top bits and the length mark, and later bytes carry six bits each:
    // U+00E9 becomes C3 A9.
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

std::optional<Utf8Lead> ReadUtf8Lead(std::uint8_t lead) {
  // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF.
  // Continuation bytes, 80 to BF, are no leads either.
  if (lead >= 0xC2 && lead <= 0xDF) return Utf8Lead{2, lead & 0x1Fu};
  if (lead >= 0xE0 && lead <= 0xEF) return Utf8Lead{3, lead & 0x0Fu};
  if (lead >= 0xF0 && lead <= 0xF4) return Utf8Lead{4, lead & 0x07u};
  return std::nullopt;
}

bool IsValidUtf8CodePoint(char32_t code_point, std::size_t length) {
  // Smallest value for each length, indexed by length; the first two entries are fillers. E0 80 AF
  // decodes to 0x2F in three bytes, below 0x800, and is refused, as are surrogates.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  return length >= 2 && length <= 4 && code_point >= kShortest[length] && code_point <= 0x10FFFF &&
         (code_point < 0xD800 || code_point > 0xDFFF);
}

char AsciiStandIn(std::uint8_t byte) {
  // Keeps the lookups below in range: a character lost from either string stops the build.
  static_assert(kAsciiLow.size() == 32 && kAsciiHigh.size() == 128);
  if (byte < 0x20) return kAsciiLow[byte];
  if (byte == 0x7F) return kAsciiHouse;
  if (byte >= 0x80) return kAsciiHigh[byte - 0x80u];
  return static_cast<char>(byte);
}

void AppendIn(std::string& out, std::uint8_t byte, Charset charset) {
  const char32_t code_point = ToUnicode(byte);
  switch (charset) {
    case Charset::kUtf8:
      AppendUtf8(out, code_point);
      return;
    case Charset::kLatin1:
      if (code_point >= 0xA0 && code_point <= 0xFF) {
        out.push_back(static_cast<char>(code_point));
        return;
      }
      break;
    case Charset::kAscii:
      break;
  }
  out.push_back(AsciiStandIn(byte));
}

std::string ToUtf8(std::uint8_t byte) {
  std::string out;
  AppendUtf8(out, ToUnicode(byte));
  return out;
}

std::optional<std::uint8_t> FromUnicode(char32_t code_point) {
  // ASCII, control codes included, maps to itself and is not in the table.
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
  // Built on the first call that gets this far and kept for later ones.
  static const ReverseTable reverse = MakeReverse();
  // Must precede the narrowing to 16 bits, or U+12500 would be cut to U+2500 and match a line
  // character.
  if (code_point > 0xFFFF) return std::nullopt;
  const auto key = static_cast<char16_t>(code_point);
  const auto found =
      std::lower_bound(reverse.begin(), reverse.end(), key,
                       [](const auto& entry, char16_t c) { return entry.first < c; });
  // The search gives the first entry not below the key, which may be a different symbol or the
  // end.
  if (found == reverse.end() || found->first != key) return std::nullopt;
  return found->second;
}

std::string TextToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Bytes below 0x80 stay as they are, so line ends and tabs survive; ToUtf8 would turn them
    // into symbols.
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      AppendUtf8(utf8, ToUnicode(byte));
    }
  }
  return utf8;
}

std::optional<std::string> TextFromUtf8(std::string_view utf8) {
  return FromUtf8(utf8, std::nullopt);
}

std::string TextFromUtf8(std::string_view utf8, char substitute) {
  // Dereferencing is sound because FromUtf8 returns nothing only when it has no substitute.
  return *FromUtf8(utf8, substitute);
}

}  // namespace orb::text::cp437
