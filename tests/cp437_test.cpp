/*
 * Checks the code page 437 conversions in both directions: byte to code point, byte to UTF-8, and
 * code point back to byte. Tables of chosen cases pin the symbols themselves, while a loop over
 * the bytes 1 to 255 proves that the two directions agree. A code point without a byte must give
 * an empty optional.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace orb::platform {
namespace {

TEST(Cp437, ShowsEachByteAsItsSymbol) {
  struct Case {
    std::uint8_t byte;
    char32_t shown;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
      {0x0D, U'\u266A'}, {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
      {0x20, U' '},      {0x41, U'A'},      {0x5C, U'\\'},     {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'}, {0xB0, U'\u2591'},
      {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBF, U'\u2510'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xCD, U'\u2550'}, {0xD9, U'\u2518'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE0, U'\u03B1'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(cp437::ToUnicode(c.byte)),
              static_cast<std::uint32_t>(c.shown))
        << "byte 0x" << std::hex << int{c.byte};
  }
}

TEST(Cp437, EncodesSymbolsAsUtf8) {
  struct Case {
    std::uint8_t byte;
    std::string utf8;
  };
  const Case cases[] = {
      {'A', "A"},
      {0x00, " "},
      {0x81, "\xC3\xBC"},      // ü
      {0x9F, "\xC6\x92"},      // ƒ
      {0xB3, "\xE2\x94\x82"},  // │
      {0xFE, "\xE2\x96\xA0"},  // ■
      {0x01, "\xE2\x98\xBA"},  // ☺
      {0xFF, "\xC2\xA0"},
  };
  for (const Case& c : cases) {
    // The byte is widened to int for the message, since a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(cp437::ToUtf8(c.byte), c.utf8) << "byte 0x" << std::hex << int{c.byte};
  }
  // No byte of the page needs four UTF-8 bytes, so the longest form is tested on a code point
  // directly: 0x1F600 splits into the bit groups 0, 1F, 18 and 00, giving F0 9F 98 80.
  std::string four;
  cp437::AppendUtf8(four, U'\U0001F600');
  EXPECT_EQ(four, "\xF0\x9F\x98\x80");
}

TEST(Cp437, EverySymbolLeadsBackToItsByte) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows a space, as 0x20 does, and the space can lead back to only
  // one of them. The counter is an int: a std::uint8_t would wrap from 255 to 0 and the loop would
  // not end.
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const char32_t shown = cp437::ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(shown).second)
        << "two bytes show U+" << std::hex << static_cast<std::uint32_t>(shown);
    EXPECT_EQ(cp437::FromUnicode(shown), std::optional<std::uint8_t>(byte))
        << "byte 0x" << std::hex << byte;
  }
}

TEST(Cp437, FindsTypedCodePointsAndNothingForTheRest) {
  struct Case {
    char32_t typed;
    std::optional<std::uint8_t> byte;
  };
  // An empty pair of braces means no byte. U+0080 is among these: a code point's number is not
  // taken as the byte, and byte 0x80 shows U+00C7.
  const Case cases[] = {
      {U'a', 'a'},       {U'\u00E9', 0x82}, {U'\u00D6', 0x99}, {U'\u00A3', 0x9C},
      {U'\u2500', 0xC4}, {U'\u00B0', 0xF8}, {U'\u03C0', 0xE3}, {U'\u00A0', 0xFF},
      {U'\u20AC', {}},   {U'\u00E3', {}},   {U'\u4E2D', {}},   {U'\U0001F600', {}},
      {U'\u0080', {}},   {U'\uFFFD', {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437::FromUnicode(c.typed), c.byte)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.typed);
  }
}

}  // namespace
}  // namespace orb::platform
