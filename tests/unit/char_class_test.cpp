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
      {0, CLASS_CONTROL}, {31, CLASS_CONTROL},  {32, CLASS_BLANK},   {33, CLASS_OTHER},
      {'/', CLASS_OTHER}, {'0', CLASS_DIGIT},   {'9', CLASS_DIGIT},  {':', CLASS_OTHER},
      {'@', CLASS_OTHER}, {'A', CLASS_LETTER},  {'Z', CLASS_LETTER}, {'[', CLASS_OTHER},
      {'`', CLASS_OTHER}, {'a', CLASS_LETTER},  {'z', CLASS_LETTER}, {'{', CLASS_OTHER},
      {126, CLASS_OTHER}, {127, CLASS_CONTROL}, {128, CLASS_HIGH},   {255, CLASS_HIGH},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharClass(static_cast<std::uint8_t>(c.code)), c.char_class) << "code " << c.code;
  }
}

TEST(CharClass, FindCharClassGivesThePositionOfTheFirstAllowedCharacter) {
  const struct {
    std::string text;
    int mask;
    int position;
  } cases[] = {
      {"", -1, 0},
      {"ab1", -1, 1},
      {"ab1", CLASS_DIGIT, 3},
      {"ab", CLASS_DIGIT, 0},
      {"a b", CLASS_BLANK, 2},
      {"x\x7f", CLASS_CONTROL, 2},
      {"x\xe9", CLASS_HIGH | CLASS_DIGIT, 2},
      {"ab1", 0x100 | CLASS_DIGIT, 3},  // only the low byte counts
      {"ab1", 0x100, 0},
      {"ab1", ~CLASS_LETTER, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindCharClass(c.text, c.mask), c.position) << c.text << " mask " << c.mask;
  }
}

}  // namespace
}  // namespace orb
