/*
 * Drives a console over video memory and a fake display, then checks cells, colour attributes, the
 * cursor and the rows that left the screen. A new Screen in each test keeps state from carrying
 * over.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace orb::platform {
namespace {

struct Screen {
  VideoMemory video;
  testing::FakeDisplay display;
  Console console{video, display};
};

TEST(Console, PrintsWithLineEndsWrapsAndScrolls) {
  Screen s;
  // Foreground 28 is 16 + 12: the 16 becomes the blink bit 0x80 and the 12 the low digit C.
  s.console.Color(28, 0);
  s.console.Print("one");
  EXPECT_EQ(s.video.Attr(1, 1), 0x8C);  // blinking light red
  s.console.Color(14, 1);
  s.console.Print(std::string(80, 'x'));  // a full row: no empty row after it
  EXPECT_EQ(s.console.row(), 3);
  // The 85 characters fill row 3 and put 5 on row 4, so the cursor waits at column 6.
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
  // The tab moves on to column 9, and U replaces the T that the backspace stepped onto.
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

}  // namespace
}  // namespace orb::platform
