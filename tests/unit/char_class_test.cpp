/*
 * Pins the sorting of character codes into classes and the search for the first character of an
 * allowed class. Both tests run a table of cases, and the second relies on the classes being bits
 * that can be joined in a mask.
 */
#include "screen/char_class.h"

#include <gtest/gtest.h>

#include <string>

namespace orb {
namespace {

TEST(CharClass, GivesTheClassOfEveryBoundaryCode) {
  const struct {
    int code;
    int char_class;
  } cases[] = {
      {0, screen::CLASS_CONTROL},  {31, screen::CLASS_CONTROL}, {32, screen::CLASS_BLANK},
      {33, screen::CLASS_OTHER},   {'/', screen::CLASS_OTHER},  {'0', screen::CLASS_DIGIT},
      {'9', screen::CLASS_DIGIT},  {':', screen::CLASS_OTHER},  {'@', screen::CLASS_OTHER},
      {'A', screen::CLASS_LETTER}, {'Z', screen::CLASS_LETTER}, {'[', screen::CLASS_OTHER},
      {'`', screen::CLASS_OTHER},  {'a', screen::CLASS_LETTER}, {'z', screen::CLASS_LETTER},
      {'{', screen::CLASS_OTHER},  {126, screen::CLASS_OTHER},  {127, screen::CLASS_CONTROL},
      {128, screen::CLASS_HIGH},   {255, screen::CLASS_HIGH},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screen::CharClass(static_cast<std::uint8_t>(c.code)), c.char_class)
        << "code " << c.code;
  }
}

// Positions count from 1, and 0 means that nothing matched, as with an empty text even under the
// mask -1, which allows every class. In "ab1" the mask ~CLASS_LETTER passes over "a" and "b" and
// stops at the digit, position 3.
TEST(CharClass, FindCharClassGivesThePositionOfTheFirstAllowedCharacter) {
  const struct {
    std::string text;
    int mask;
    int position;
  } cases[] = {
      {"", -1, 0},
      {"ab1", -1, 1},
      {"ab1", screen::CLASS_DIGIT, 3},
      {"ab", screen::CLASS_DIGIT, 0},
      {"a b", screen::CLASS_BLANK, 2},
      {"x\x7f", screen::CLASS_CONTROL, 2},
      {"x\xe9", screen::CLASS_HIGH | screen::CLASS_DIGIT, 2},
      {"ab1", 0x100 | screen::CLASS_DIGIT, 3},  // only the low byte counts
      {"ab1", 0x100, 0},
      {"ab1", ~screen::CLASS_LETTER, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screen::FindCharClass(c.text, c.mask), c.position) << c.text << " mask " << c.mask;
  }
}

}  // namespace
}  // namespace orb
