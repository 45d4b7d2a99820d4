/*
 * Checks the code page 437 tables and the UTF-8 conversions built on them. Two views of a byte are
 * kept apart here: as a screen symbol, where 0x01 is a smiling face, and as text in names and
 * command lines, where bytes below 0x80 stay plain ASCII. The single-character functions are
 * tested for the first view and the Text functions for the second, both in the two directions.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace orb {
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
    // Compared as integers, so that a failure reports the code points as numbers.
    EXPECT_EQ(static_cast<std::uint32_t>(text::cp437::ToUnicode(c.byte)),
              static_cast<std::uint32_t>(c.shown))
        << "byte 0x" << std::hex << int{c.byte};
  }
}

TEST(Cp437, EncodesSymbolsAsUtf8) {
  struct Case {
    std::uint8_t byte;
    std::string utf8;
  };
  // The two-byte forms split the code point after its low six bits: 0x81 shows U+00FC, whose low
  // six bits give 0xBC and whose upper bits give 0xC3.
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
    EXPECT_EQ(text::cp437::ToUtf8(c.byte), c.utf8) << "byte 0x" << std::hex << int{c.byte};
  }
  std::string four;
  // Four-byte forms start at U+10000, and no symbol of the code page lies that high, so the
  // encoder is called directly here.
  text::cp437::AppendUtf8(four, U'\U0001F600');
  EXPECT_EQ(four, "\xF0\x9F\x98\x80");
}

TEST(Cp437, EverySymbolLeadsBackToItsByte) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows a blank just as 0x20 does. It would fail the test for
  // duplicates, and a blank can lead back to one byte only.
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const char32_t shown = text::cp437::ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(shown).second)
        << "two bytes show U+" << std::hex << static_cast<std::uint32_t>(shown);
    EXPECT_EQ(text::cp437::FromUnicode(shown), std::optional<std::uint8_t>(byte))
        << "byte 0x" << std::hex << byte;
  }
}

TEST(Cp437, FindsTypedCodePointsAndNothingForTheRest) {
  struct Case {
    char32_t typed;
    std::optional<std::uint8_t> byte;
  };
  // The code point is looked up by its symbol, not by its number: U+0080 finds nothing, although
  // byte 0x80 exists, because that byte shows U+00C7.
  const Case cases[] = {
      {U'a', 'a'},       {U'\u00E9', 0x82}, {U'\u00D6', 0x99}, {U'\u00A3', 0x9C},
      {U'\u2500', 0xC4}, {U'\u00B0', 0xF8}, {U'\u03C0', 0xE3}, {U'\u00A0', 0xFF},
      {U'\u20AC', {}},   {U'\u00E3', {}},   {U'\u4E2D', {}},   {U'\U0001F600', {}},
      {U'\u0080', {}},   {U'\uFFFD', {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::cp437::FromUnicode(c.typed), c.byte)
        << "U+" << std::hex << static_cast<std::uint32_t>(c.typed);
  }
}

// Names and command lines: ASCII stands for itself both ways, 0x80-0xFF are their symbols.
TEST(Cp437Text, GoesToUtf8AndBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"NODELIST.123", "NODELIST.123"},
      {"\x84.123", "\xC3\xA4.123"},                  // ä
      {"K\x99LN", "K\xC3\x96LN"},                    // Ö
      {"\x9C\xE1\xFF", "\xC2\xA3\xC3\x9F\xC2\xA0"},  // £ ß and the no-break blank
      {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},      // ░ █
      {std::string("\x01\x1A\x7F\0", 4), std::string("\x01\x1A\x7F\0", 4)},  // not symbols
      {"", ""},
  };
  for (const auto& [text, utf8] : cases) {
    EXPECT_EQ(text::cp437::TextToUtf8(text), utf8);
    EXPECT_EQ(text::cp437::TextFromUtf8(utf8), std::optional<std::string>(text));
    EXPECT_EQ(text::cp437::TextFromUtf8(utf8, '#'), text);
  }
  // Byte 0 is included this time: as text it stays a NUL instead of becoming a blank, so all 256
  // values survive the round trip.
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(text::cp437::TextFromUtf8(text::cp437::TextToUtf8(text)),
              std::optional<std::string>(text))
        << "byte 0x" << std::hex << byte;
  }
}

TEST(Cp437Text, UnmappableCharactersAndBrokenUtf8HaveNoForm) {
  struct Case {
    const char* why;
    std::string utf8;
    // A well-formed character without a form costs one "#", however many bytes it has, while
    // broken UTF-8 costs one per byte. So the emoji gives "#", but the four bytes past U+10FFFF
    // give "####". After the cut sequence in "\xC3z" reading resumes at the very next byte, and
    // the "z" is kept.
    std::string substituted;  // with "#" for each character or byte without a form
  };
  const Case cases[] = {
      {"euro sign", "\xE2\x82\xAC.123", "#.123"},
      {"a tilde", "S\xC3\xA3o", "S#o"},
      {"CJK", "\xE4\xB8\xAD\xE6\x96\x87", "##"},
      {"emoji", "a\xF0\x9F\x98\x80z", "a#z"},
      {"the symbol of 0x01", "\xE2\x98\xBA", "#"},
      {"the symbol of 0x7F", "\xE2\x8C\x82", "#"},
      {"U+0080", "\xC2\x80", "#"},
      {"Latin-1 bytes", "\xE4\xF6", "##"},
      {"a stray continuation byte", "a\x80z", "a#z"},
      {"a cut sequence", "\xC3", "#"},
      {"a sequence cut by ASCII", "\xC3z", "#z"},
      {"a cut three-byte sequence at the end", "x\xE2\x82", "x##"},
      {"an overlong slash", "\xC0\xAF", "##"},
      {"an overlong three-byte form", "\xE0\x80\xAF", "###"},
      {"a surrogate", "\xED\xA0\x80", "###"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "####"},
      {"no UTF-8 lead", "\xFF\xFE", "##"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Without a substitute one bad character refuses the whole text, even where the rest, such as
    // ".123", could be converted.
    EXPECT_EQ(text::cp437::TextFromUtf8(c.utf8), std::nullopt);
    EXPECT_EQ(text::cp437::TextFromUtf8(c.utf8, '#'), c.substituted);
  }
}

}  // namespace
}  // namespace orb
