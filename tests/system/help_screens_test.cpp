/*
 * Runs the program with help options on its command line and checks the text, colours, cursor and
 * bell it leaves on a fake screen, then tests the small text helpers against a console of their
 * own. The fixture writes the settings before each test body, and Page turns a command tail into
 * the lines shown, so the help tests can compare whole pages or single lines. Attribute checks
 * read the screen of the latest run, so they have to follow the Page call they belong to.
 */
#include "program/help_screens.h"

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "screen/banner.h"
#include "screen/text_helpers.h"

namespace orb {
namespace {

using Texts = std::vector<std::string>;

class Help : public testing::RunFixture {
 protected:
  Help() { WriteSettings(); }
  // The lines after the banner.
  Texts Page(const std::string& tail) {
    // Drops the two banner rows, so index 0 is screen row 3 and index 1, the usage line, is row 4.
    // The run must have left at least two lines, or the erase would go past the end.
    Reset();
    Start(tail);
    Texts lines = Lines();
    lines.erase(lines.begin(), lines.begin() + 2);
    return lines;
  }
};

TEST_F(Help, TheUsageScreenIsPlacedRowByRowBelowTheBanner) {
  // The question mark wins from between two other options, and the -LOG before it leaves no log
  // file behind.
  Start("-LOG ? -ZAPNL");
  const std::pair<int, const char*> rows[] = {
      {1, screen::BANNER_LINE_1.data()},
      {3, ""},
      {4, "=ORB= Command Line Options List"},
      {5, ""},
      {6, "Usage: ORB [Options]"},
      {8, "-Setup                     -Config File Setup"},
      {14, "-WhatsToCome               -List of New Features Planed &"},
      {15, "                            How To Contact The Author"},
      {16, ""},
      {17, "-Help [option] For More Info"},
      {18, "Options May Be In Any Order On The Command Line"},
  };
  for (const auto& [row, text] : rows) EXPECT_EQ(testing::RowText(fake.video, row), text) << row;
  EXPECT_EQ(fake.video.Attr(4, 1), 9);
  EXPECT_EQ(fake.video.Attr(6, 1), 15);
  EXPECT_EQ(fake.video.Attr(11, 1), 14);
  EXPECT_EQ(fake.video.Attr(18, 1), 9);
  EXPECT_EQ(fake.video.cursors[0].row, 18);  // row 19, column 1
  EXPECT_EQ(fake.video.cursors[0].column, 0);
  EXPECT_FALSE(Exists("PROG/ORB.LOG"));
}

TEST_F(Help, OptionPagesAreChosenByTheOrderOfTheTable) {
  EXPECT_EQ(Page("-help -log"),
            (Texts{"", "Usage: ORB -LOG", "", "",
                   "-LOG : This Option Will Log All Activities Of ORB To ORB.LOG",
                   "       Errors And Other Problems Also Show Up In The Log File"}));
  EXPECT_EQ(AttrOf("Usage: ORB -LOG"), 15);
  EXPECT_EQ(AttrOf("-LOG : This"), 14);
  // -ZAPOLD comes first on the command line, yet the -ZAPNL page is shown: the typed order does
  // not decide.
  EXPECT_EQ(Page("-HELP -LOG -ZAPOLD -ZAPNL")[1], "Usage: ORB -ZAPNL");
  EXPECT_EQ(Page("-HELP -ZAPOLD").size(), 10u);
  EXPECT_EQ(Page("-help -nodelist")[1], "Usage: ORB -NODELIST:<NodelistName>");
  const Texts config = Page("-HELP -CONFIG:MYCFG");
  EXPECT_EQ(config[1], "Usage: ORB -CONFIG:<FileName>");
  EXPECT_EQ(config[6], " Example: ORB -Config:ORB2   -This Would Look For ORB2.CFG");
  EXPECT_EQ(fake.display.bells, 0);
}

TEST_F(Help, AnUnknownHelpOptionBeeps) {
  EXPECT_EQ(Page("-HELP"), (Texts{"", "Invalid Help Option Specified!"}));
  EXPECT_EQ(fake.display.bells, 1);
  EXPECT_EQ(AttrOf("Invalid Help Option Specified!"), 14);
}

TEST(TextHelpers, PrintAtSetsColoursAndMovesOn) {
  host::VideoMemory video;
  testing::FakeDisplay display;
  text::Console console(video, display);
  // Even an empty text moves the cursor to column 1 of the next row and leaves the colours set: 14
  // on 1 gives 1 * 16 + 14 = 0x1E.
  screen::PrintAt(console, 3, 5, "", 14, 1);
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 1);
  console.PrintText("ab");
  EXPECT_EQ(video.Attr(4, 1), 0x1E);

  // A row full of x shows the edges of the clearing: columns 5 and 62 must keep theirs, while 6
  // and 61 are changed.
  for (int column = 1; column <= 80; ++column) video.SetCell(22, column, 'x', 7);
  screen::ClearStatusLine(console);
  EXPECT_EQ(video.Char(22, 5), 'x');
  EXPECT_EQ(video.Char(22, 6), 0xC4);
  EXPECT_EQ(video.Attr(22, 61), 0x10);
  EXPECT_EQ(video.Char(22, 62), 'x');
}

TEST(TextHelpers, AskYesNoTakesOnlyYOrN) {
  host::VideoMemory video;
  testing::FakeDisplay display;
  text::Console console(video, display);
  testing::FakeKeyboard keyboard;
  // The first call passes over four keys before 'y'; the second skips one more and stops at 'N',
  // which leaves the queue empty for the third.
  keyboard.keys = {{13, 0}, {27, 0}, {'7', 0}, {0, 72}, {'y', 0}, {0, 49}, {'N', 0}};
  EXPECT_TRUE(screen::AskYesNo(console, keyboard));
  EXPECT_FALSE(screen::AskYesNo(console, keyboard));
  EXPECT_EQ(console.row(), 1);                                         // nothing echoed
  EXPECT_THROW(screen::AskYesNo(console, keyboard), dos::ProgramEnd);  // no more keys will come
}

}  // namespace
}  // namespace orb
