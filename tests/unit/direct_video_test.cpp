/*
 * Exercises the routines that write text and attributes straight into video memory, report the
 * cursor and the mode, and dissolve or pause the screen. The fixture supplies a device with its
 * video memory, timer and display, and a copy of the memory as it was before the call. The tests
 * compare the memory with that copy to find stray writes, and read the timer to count retrace
 * waits, since time is only recorded. Rows and columns count from 1, and a cell is a character
 * byte followed by its attribute byte.
 */
#include "screen/direct_video.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "video_fixture.h"

namespace orb {
namespace {

using host::VideoMemory;
using testing::VideoFixture;

// The low four bits of the foreground stay in place, the background moves up four bits, and a
// foreground of 16 or more adds 128 for blinking. So 28 on 0 is 12 + 128 = 140, and 7 on 9 is 7 +
// 144 = 151, where the background alone reaches bit 7.
TEST(MakeAttr, ComposesForegroundBackgroundAndBlink) {
  struct Case {
    int foreground, background, attribute;
  };
  const Case cases[] = {
      {0, 1, 16},   {14, 1, 30},  {16, 0, 128},  // 16 blinks black
      {7, 9, 151},                               // background 9 sets bit 7
      {0, 3, 48},   {28, 0, 140},                // the blinking light red of warnings
      {31, 7, 255}, {15, 0, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screen::MakeAttr(c.foreground, c.background), c.attribute)
        << c.foreground << " on " << c.background;
  }
}

class VideoWriteTest : public ::testing::Test, protected VideoFixture {};

TEST_F(VideoWriteTest, EmptyTextChangesNothing) {
  // Waiting is allowed here (the last argument is false), so the unchanged timer shows that an
  // empty text does not cost even one retrace.
  screen::VideoWrite(device, "", 3, 4, 0x1E, 0, false);
  EXPECT_EQ(video.bytes(), before);
  EXPECT_EQ(timer.slept_microseconds, 0);
}

TEST_F(VideoWriteTest, LongTextGoesOnInTheNextRow) {
  std::string text;
  for (int i = 0; i < 85; ++i) text.push_back(static_cast<char>('A' + i % 26));
  screen::VideoWrite(device, text, 1, 1, 0x1E, 0, true);
  for (int i = 0; i < 85; ++i) {
    const int row = 1 + i / 80, column = 1 + i % 80;
    EXPECT_EQ(video.Char(row, column), 'A' + i % 26) << i;
    EXPECT_EQ(video.Attr(row, column), 0x1E) << i;
  }
  // The 85 letters fill row 1 and five cells of row 2. The rest of that row must keep its old
  // contents, so the write neither pads nor clears to the end of the line.
  for (int column = 6; column <= 80; ++column) EXPECT_TRUE(Untouched(2, column)) << column;
  EXPECT_TRUE(Untouched(3, 1));
}

TEST_F(VideoWriteTest, WritesOnlyItsOwnCells) {
  screen::VideoWrite(device, "xyz", 10, 40, 0x4F, 0, true);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row == 10 && column >= 40 && column <= 42) {
        EXPECT_EQ(video.Char(row, column), "xyz"[column - 40]);
        EXPECT_EQ(video.Attr(row, column), 0x4F);
      } else {
        EXPECT_TRUE(Untouched(row, column)) << row << "," << column;
      }
    }
  }
}

// Where a write lands, by adapter and page; the monochrome adapter has one page.
TEST_F(VideoWriteTest, FindsThePageByAdapter) {
  struct Case {
    std::uint16_t port;
    int page;
    std::size_t offset;  // byte of row 1, column 1
  };
  const Case cases[] = {
      {host::VideoMemory::kColourPort, 0, 0},        {host::VideoMemory::kColourPort, 1, 4096},
      {host::VideoMemory::kColourPort, 3, 3 * 4096}, {host::VideoMemory::kMonochromePort, 3, 0},
      {host::VideoMemory::kMonochromePort, 1, 0},
  };
  for (const Case& c : cases) {
    // This local fixture is used in place of the inherited one, so that every case starts from
    // fresh memory and finds only its own changes.
    VideoFixture fixture;
    fixture.video.crtc_base_port = c.port;
    screen::VideoWrite(fixture.device, "Q", 1, 1, 0x71, c.page, true);
    std::vector<std::size_t> changed;
    // Comparing the whole memory catches a write to a wrong page as well. It sees a byte as
    // changed only if the new value differs from the old one, so the "Q" and 0x71 must not equal
    // what the fixture fills in.
    for (std::size_t at = 0; at < fixture.before.size(); ++at) {
      if (fixture.video.bytes()[at] != fixture.before[at]) changed.push_back(at);
    }
    EXPECT_EQ(changed, (std::vector<std::size_t>{c.offset, c.offset + 1}))
        << std::hex << c.port << " page " << c.page;
    EXPECT_EQ(fixture.video.bytes()[c.offset], 'Q');
    EXPECT_EQ(fixture.video.bytes()[c.offset + 1], 0x71);
  }
}

TEST_F(VideoWriteTest, CountsRowsAndPagesAsTheBiosSays) {
  // A 40-column mode: 80-byte rows and 2048-byte pages.
  video.columns = 40;
  video.page_size = 2048;
  screen::VideoWrite(device, "Z", 2, 3, 0x07, 1, true);
  // Page 1 starts at 2048; row 2 skips 40 cells and column 3 two more, at two bytes each, which
  // gives byte 2132.
  EXPECT_EQ(video.bytes()[2048 + 2 * (40 + 2)], 'Z');
}

class VideoFillAttrTest : public ::testing::Test, protected VideoFixture {};

TEST_F(VideoFillAttrTest, SetsOnlyTheAttributesOfTheRectangle) {
  struct Case {
    int top, left, bottom, right, attribute;
  };
  const Case cases[] = {
      {3, 10, 5, 20, 0x4E},   {1, 1, 1, 80, 0x00},  // black on black hides the characters
      {25, 80, 25, 80, 0x8C}, {1, 1, 25, 80, 0x17}, {7, 3, 7, 3, 0x08},
  };
  for (const Case& c : cases) {
    VideoFixture fixture;
    // Both corners belong to the rectangle, so equal corners, as in the last case, still fill one
    // cell.
    screen::VideoFillAttr(fixture.device, c.top, c.left, c.bottom, c.right, c.attribute, 0, true);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool inside =
            row >= c.top && row <= c.bottom && column >= c.left && column <= c.right;
        SCOPED_TRACE(::testing::Message() << "fill " << c.top << "," << c.left << "-" << c.bottom
                                          << "," << c.right << " at " << row << "," << column);
        EXPECT_EQ(fixture.video.Char(row, column), fixture.OldCharAt(row, column));
        EXPECT_EQ(fixture.video.Attr(row, column), inside ? c.attribute : VideoFixture::kOldAttr);
      }
    }
    // No other page either.
    for (std::size_t at = host::VideoMemory::kPageSize; at < fixture.before.size(); ++at) {
      // An assertion that ends the test at once, since one misplaced fill could otherwise report
      // thousands of bytes.
      ASSERT_EQ(fixture.video.bytes()[at], fixture.before[at]) << at;
    }
  }
}

TEST_F(VideoFillAttrTest, FindsThePageByAdapter) {
  struct Case {
    std::uint16_t port;
    int page;
    std::size_t offset;  // attribute byte of row 1, column 1
  };
  const Case cases[] = {
      {host::VideoMemory::kColourPort, 1, 4096 + 1},
      {host::VideoMemory::kColourPort, 2, 2 * 4096 + 1},
      {host::VideoMemory::kMonochromePort, 3, 1},
  };
  for (const Case& c : cases) {
    VideoFixture fixture;
    fixture.video.crtc_base_port = c.port;
    screen::VideoFillAttr(fixture.device, 1, 1, 1, 1, 0x70, c.page, true);
    std::vector<std::size_t> changed;
    for (std::size_t at = 0; at < fixture.before.size(); ++at) {
      if (fixture.video.bytes()[at] != fixture.before[at]) changed.push_back(at);
    }
    // Only one byte may differ, the attribute at the odd offset; the character before it stays. On
    // the monochrome port page 3 lands on page 0, as it does for a text write.
    EXPECT_EQ(changed, std::vector<std::size_t>{c.offset})
        << std::hex << c.port << " page " << c.page;
  }
}

// Unlike the text write, the fill ignores the column count and page size of the video state. With
// both set to other values it still goes to page 1 at 4096, plus 160 for one row, plus 1 for the
// attribute: byte 4257.
TEST_F(VideoFillAttrTest, AlwaysCountsEightyColumnsAndFourKilobytePages) {
  video.columns = 40;
  video.page_size = 2048;
  screen::VideoFillAttr(device, 2, 1, 2, 1, 0x70, 1, true);
  EXPECT_EQ(video.bytes()[4096 + 160 + 1], 0x70);
}

// Each waiting cell costs one retrace start; the monochrome fill never waits.
TEST(VideoWaits, OneRetraceStartPerCellUnlessNoWait) {
  enum Op { kWrite, kFill };
  struct Case {
    Op op;
    std::uint16_t port;
    bool no_wait;
    long retraces;
  };
  // The text has seven characters, and the fill covers rows 2-4 and columns 10-13, twelve cells.
  // The write waits on both adapters; only the fill makes an exception for the monochrome port.
  const Case cases[] = {
      {kWrite, host::VideoMemory::kColourPort, false, 7},
      {kWrite, host::VideoMemory::kColourPort, true, 0},
      {kWrite, host::VideoMemory::kMonochromePort, false, 7},
      {kFill, host::VideoMemory::kColourPort, false, 12},
      {kFill, host::VideoMemory::kColourPort, true, 0},
      {kFill, host::VideoMemory::kMonochromePort, false, 0},
  };
  for (const Case& c : cases) {
    VideoFixture fixture;
    fixture.video.crtc_base_port = c.port;
    if (c.op == kWrite) {
      screen::VideoWrite(fixture.device, "7 cells", 5, 5, 0x1E, 0, c.no_wait);
    } else {
      screen::VideoFillAttr(fixture.device, 2, 10, 4, 13, 0x08, 0, c.no_wait);  // 3 rows of 4
    }
    EXPECT_EQ(fixture.timer.slept_microseconds, c.retraces * screen::RETRACE_MICROSECONDS)
        << (c.op == kWrite ? "write" : "fill") << " port " << std::hex << c.port << " no-wait "
        << c.no_wait;
    // Neither routine shows the screen itself, so a caller that wants the result seen has to flush
    // the display.
    EXPECT_EQ(fixture.Flushes(), 0);
  }
}

TEST(CursorInfo, ReportsTheActivePagesCursorAndTheCellsBottomLine) {
  struct Case {
    std::uint8_t char_height, start_byte, end_line;
    bool visible;
    int start_line, bottom_line;
  };
  // The bottom line is the larger of the cell height less one and the cursor's end line. An 8-line
  // cell gives 7, but an end line of 13 raises it to 13; a 14-line cell gives 13 although the
  // cursor ends at 12. The end line itself is reported unchanged.
  const Case cases[] = {
      {8, 6, 7, true, 6, 7},       // a plain CGA underline
      {8, 0x26, 7, false, 6, 7},   // bit 5 hides it
      {8, 0x3F, 7, false, 31, 7},  // start line is bits 0-4 only
      {8, 11, 13, true, 11, 13},   // an end line below the cell moves the bottom line
      {14, 11, 12, true, 11, 13},  // a 14-line cell
      {16, 0x20, 15, false, 0, 15},
  };
  for (const Case& c : cases) {
    VideoFixture fixture;
    fixture.video.char_height = c.char_height;
    fixture.video.active_page = 2;
    fixture.video.cursors[2].start_line = c.start_byte;
    fixture.video.cursors[2].end_line = c.end_line;
    fixture.video.cursors[0].start_line = 0x20;  // another page's cursor does not count
    fixture.video.cursors[0].end_line = 31;
    const screen::CursorInfo info = screen::GetCursorInfo(fixture.device);
    SCOPED_TRACE(::testing::Message() << "height " << int{c.char_height} << " start byte "
                                      << int{c.start_byte} << " end " << int{c.end_line});
    EXPECT_EQ(info.visible, c.visible);
    EXPECT_EQ(info.start_line, c.start_line);
    EXPECT_EQ(info.end_line, c.end_line);
    EXPECT_EQ(info.bottom_line, c.bottom_line);
  }
}

TEST(VideoMode, ReportsModeColumnsAndActivePage) {
  VideoFixture fixture;
  // Mode 7 normally goes with 80 columns. Setting 40 shows that the column count is read from the
  // video state and not worked out from the mode.
  fixture.video.video_mode = 7;
  fixture.video.columns = 40;
  fixture.video.active_page = 3;
  const screen::VideoMode mode = screen::GetVideoMode(fixture.device);
  EXPECT_EQ(mode.mode, 7);
  EXPECT_EQ(mode.columns, 40);
  EXPECT_EQ(mode.page, 3);
}

class DissolveClearTest : public ::testing::Test, protected VideoFixture {
 protected:
  static constexpr int kAttr = 10;  // light green on black, as the setup form clears
  bool Cleared(const host::VideoMemory& shown, int row, int column) const {
    return shown.Char(row, column) == ' ' && shown.Attr(row, column) == kAttr;
  }
};

TEST_F(DissolveClearTest, BlanksOnePositionOfEveryGroupOfEightPerPass) {
  // Positions count from 0 within a group of eight cells, and the passes work outwards from the
  // middle. A row holds exactly ten groups, so a position is the same set of columns in every row:
  // the first pass clears position 4, which is columns 5, 13, 21 and so on.
  const int order[] = {4, 3, 5, 2, 6, 1, 7, 0};
  std::vector<std::set<int>> cleared_per_frame;  // positions within a group found blank
  std::vector<std::string> mixed;                // a position only partly blank in a frame
  // Runs at each flush and so sees the screen as it stands after a pass. Of the 2000 cells 250
  // belong to each position; a count between 0 and 250 means that the screen was shown in the
  // middle of a pass.
  display.on_flush = [&](const host::VideoMemory& shown) {
    std::set<int> positions;
    for (int position = 0; position < 8; ++position) {
      int blank = 0;
      for (int cell = position; cell < 2000; cell += 8) {
        if (Cleared(shown, 1 + cell / 80, 1 + cell % 80)) ++blank;
      }
      if (blank == 250) positions.insert(position);
      if (blank != 0 && blank != 250) mixed.push_back(std::to_string(position));
    }
    cleared_per_frame.push_back(positions);
  };
  screen::DissolveClear(device, kAttr);

  // Must stop the test on a mismatch, because the loop below indexes eight frames.
  ASSERT_EQ(cleared_per_frame.size(), 8u);
  std::set<int> expected;
  for (std::size_t pass = 0; pass < 8; ++pass) {
    // Cleared positions stay blank, so the expected set grows by one with each pass and is never
    // reset.
    expected.insert(order[pass]);
    EXPECT_EQ(cleared_per_frame[pass], expected) << "after pass " << pass + 1;
  }
  EXPECT_TRUE(mixed.empty());
  EXPECT_EQ(Flushes(), 8);
  // Spread over eight passes this is 1000 retraces a pass, or four for each of the 250 cells that
  // a pass clears.
  EXPECT_EQ(Retraces(), 8000);
}

TEST_F(DissolveClearTest, LeavesAllOfPageZeroBlankAndOtherPagesAlone) {
  video.crtc_base_port = host::VideoMemory::kColourPort;
  screen::DissolveClear(device, kAttr);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_TRUE(Cleared(video, row, column)) << row << "," << column;
    }
  }
  // The 2000 visible cells end at byte 4000, while a page has 4096. The check starts there, so the
  // 96 spare bytes at the end of page 0 have to survive too.
  for (std::size_t at = 2 * 2000; at < before.size(); ++at) {
    ASSERT_EQ(video.bytes()[at], before[at]) << at;
  }
}

TEST(RetraceDelay, WaitsCountPlusOneGroupsOfTwentyFiveAfterShowingTheScreen) {
  struct Case {
    int count;
    long flushes, retraces;
  };
  // The wait is (count + 1) * 25 retraces, so 11 gives 300. A count of 0 is a case of its own: it
  // neither waits 25 retraces nor shows the screen.
  const Case cases[] = {{0, 0, 0}, {1, 1, 50}, {11, 1, 300}, {2, 1, 75}};
  for (const Case& c : cases) {
    VideoFixture fixture;
    std::vector<long> slept_at_flush;
    fixture.display.on_flush = [&](const host::VideoMemory&) {
      slept_at_flush.push_back(fixture.timer.slept_microseconds);
    };
    screen::RetraceDelay(fixture.device, c.count);
    EXPECT_EQ(fixture.Flushes(), c.flushes) << c.count;
    EXPECT_EQ(fixture.Retraces(), c.retraces) << c.count;
    // The screen is shown before the wait, so the wait is seen.
    for (const long slept : slept_at_flush) EXPECT_EQ(slept, 0) << c.count;
    EXPECT_EQ(fixture.video.bytes(), fixture.before);
  }
}

}  // namespace
}  // namespace orb
