/*
 * Checks how options are read from a DOS command line: finding an option word, taking the value
 * behind an option, and bringing the raw tail into its normal form. The first two run through
 * tables, so a new case needs only a new row. No state passes between the tests.
 */
#include "dos/option_scanner.h"

#include <gtest/gtest.h>

#include "dos/command_tail.h"

namespace orb {
namespace {

struct FindCase {
  const char* word;
  const char* text;
  bool found;
};

// Blanks around the searched word are dropped first, so "  -setup  " is found in "-LOG -SETUP",
// while a blank inside the text breaks the match.
TEST(FindOption, IsAPlainSubstringSearchInAnyCase) {
  const FindCase cases[] = {
      {"-LOG", "", false},          {"-LOG", "-log", true},
      {"-LOG", "-Log", true},       {"-LOG", "-LOGGING", true},
      {"-LOG", "X-LOG", true},      {"-ZAPNL", "-ZAPNLX", true},
      {"?", "WHAT?", true},         {"  -setup  ", "-LOG -SETUP", true},
      {"-SETUP", "-SET UP", false}, {"-ZAPOLD", "-ZAPNL", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos::FindOption(c.word, c.text), c.found) << c.word << " in '" << c.text << "'";
  }
}

struct ValueCase {
  const char* tail;
  dos::OptionValueResult result;
  const char* value;
};

// Blanks after the colon are skipped and the value ends at the next blank. Eight letters are
// Taken, nine are Invalid, and so is a name with a dot.
TEST(ParseOptionValue, TakesTheWordAfterTheFirstOccurrence) {
  using R = dos::OptionValueResult;
  const ValueCase cases[] = {
      {"", R::Missing, ""},
      {"-LOG", R::Missing, ""},
      {"-CONFIG:NET2 -LOG", R::Taken, "NET2"},
      {"-CONFIG:", R::Missing, ""},
      {"-LOG -CONFIG:   ", R::Missing, ""},
      {"-CONFIG:ABCDEFGH", R::Taken, "ABCDEFGH"},
      {"-CONFIG:ABCDEFGHI", R::Invalid, ""},
      {"-CONFIG:NET.CFG", R::Invalid, ""},
      {"-CONFIG: NET2", R::Taken, "NET2"},
      {"-CONFIG: -LOG", R::Taken, "-LOG"},
      {"-CONFIG:A -CONFIG:B", R::Taken, "A"},
      {"-CONFIG:MY NET", R::Taken, "MY"},
      {"-CONFIG:C:\\X", R::Taken, "C:\\X"},
      {"-CONFIG:@", R::Taken, "@"},
  };
  for (const auto& c : cases) {
    const dos::OptionValue parsed = dos::ParseOptionValue("-Config:", c.tail);
    EXPECT_EQ(parsed.result, c.result) << c.tail;
    // In rows with another result the value column is only filler and is not compared.
    if (c.result == R::Taken) {
      EXPECT_EQ(parsed.value, c.value) << c.tail;
    }
  }
  EXPECT_EQ(dos::ParseOptionValue("-NodeList:", "-LOG -NODELIST:NODEDIFF").value, "NODEDIFF");
}

TEST(CommandTail, DropsLeadingBlanksUpperCasesAndEndsAtCrOrNul) {
  EXPECT_EQ(dos::NormalizeCommandTail("   -log -ZapNl  "), "-LOG -ZAPNL  ");
  EXPECT_EQ(dos::NormalizeCommandTail("-log\r-setup"), "-LOG");
  // The explicit length of 11 keeps the NUL and the text behind it in the string.
  EXPECT_EQ(dos::NormalizeCommandTail(std::string("-log\0-setup", 11)), "-LOG");
  // Bytes above 127 pass through unchanged; only the ASCII letters are raised.
  EXPECT_EQ(dos::NormalizeCommandTail("\xe4-config:\xfex"), "\xe4-CONFIG:\xfeX");
  EXPECT_EQ(dos::NormalizeCommandTail(""), "");
  EXPECT_EQ(dos::NormalizeCommandTail("    "), "");
}

}  // namespace
}  // namespace orb
