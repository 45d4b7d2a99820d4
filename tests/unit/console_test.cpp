/*
 * Drives a text console over simulated video memory and a fake display, then reads back the cells,
 * the cursor position, the rows that scrolled or were cleared away, and the bells.
 */
#include "text/console.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace orb {
namespace {

// The console is built from the other two members, and members are initialised in the order of
// their declaration, so it has to stay last.
struct Screen {
  host::VideoMemory video;
  testing::FakeDisplay display;
  text::Console console{video, display};
};

TEST(Console, PrintsWithLineEndsWrapsAndScrolls) {
  Screen s;
  s.console.Color(28, 0);
  s.console.Print("one");
  EXPECT_EQ(s.video.Attr(1, 1), 0x8C);  // blinking light red
  s.console.Color(14, 1);
  s.console.Print(std::string(80, 'x'));  // a full row: no empty row after it
  EXPECT_EQ(s.console.row(), 3);
  // Row 3 takes 80 of the 85 characters and row 4 the other five, which leaves the cursor at
  // column 6. PrintText adds no line end.
  s.console.PrintText(std::string(85, 'y'));
  EXPECT_EQ(s.console.row(), 4);
  EXPECT_EQ(s.console.column(), 6);
  for (int i = 0; i < 30; ++i) s.console.Print("line " + std::to_string(i));
  EXPECT_EQ(s.console.row(), 25);
  EXPECT_EQ(testing::RowText(s.video, 24), "line 29");
  EXPECT_EQ(s.display.gone.front(), "one");
  EXPECT_EQ(s.video.Attr(25, 1), 0x1E);  // the new row in the current colours
}

TEST(Console, WritesAProgramsOutputAsATerminalShowsIt) {
  Screen s;
  // CR only returns to column 1, so "X" replaces "a". The tab goes from column 5 to column 9, and
  // the backspace lets "U" replace "T".
  s.console.WriteTty("abc\rX\nnext\tT\bU\a\r\n");
  EXPECT_EQ(testing::RowText(s.video, 1), "Xbc");
  EXPECT_EQ(testing::RowText(s.video, 2), "next    U");
  EXPECT_EQ(s.console.row(), 3);
  EXPECT_EQ(s.display.bells, 1);
}

TEST(Console, ClearBlanksInTheCurrentColours) {
  Screen s;
  s.console.Print("gone");
  s.console.Color(7, 4);
  s.console.Clear();
  EXPECT_EQ(s.display.gone, std::vector<std::string>{"gone"});
  EXPECT_EQ(s.video.Attr(25, 80), 0x47);
  EXPECT_EQ(s.console.row(), 1);
  EXPECT_EQ(s.console.column(), 1);
}

// Found by fuzzing: printing after a position off the screen wrote outside the video memory.
TEST(Console, APositionOffTheScreenGoesToTheNearestCell) {
  struct Case {
    int row, column;
    int expected_row, expected_column;
  };
  const Case cases[] = {
      {0, 0, 1, 1},    {-7, 40, 1, 40},  {26, 1, 25, 1},     {12, 81, 12, 80},
      {30, -2, 25, 1}, {25, 80, 25, 80}, {-128, 127, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Locate(" << c.row << ", " << c.column << ")");
    Screen s;
    s.console.Locate(c.row, c.column);
    EXPECT_EQ(s.console.row(), c.expected_row);
    EXPECT_EQ(s.console.column(), c.expected_column);
    // In the case of row 25, column 80 this also shows that filling the last cell does not scroll
    // yet: the "@" is still in row 25.
    s.console.PrintText("@");
    EXPECT_EQ(s.video.Char(c.expected_row, c.expected_column), '@');
  }
}

}  // namespace
}  // namespace orb
