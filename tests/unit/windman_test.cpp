/*
 * Draws windows with screen::WindMan into emulated video memory and checks the result cell by
 * cell, along with the number of flushes and retrace starts it took. VideoFixture supplies the
 * device, the starting contents to compare with and the counters. Tests that count build a fixture
 * of their own for each case, while those that only look at cells share the inherited one and put
 * its bytes back after each case. Coordinates start at 1, and a window is given by its interior,
 * so its border lies one cell further out on each side.
 */
#include "screen/windman.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "video_fixture.h"

namespace orb {
namespace {

using testing::VideoFixture;

// The setup form's window.
constexpr screen::Window kSetupForm{5, 5,    21, 75, 1, 0, 1, 11, -3, 14, "ORB Config Setup",
                                    0, false};

// A rectangle of screen cells with both ends inclusive. One whose bottom or right is less than its
// top or left holds no cell at all, which the tests use for a window that is not drawn.
struct Rect {
  int top, left, bottom, right;
  bool Holds(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
  bool operator==(const Rect&) const = default;
};

// Lets GoogleTest print a Rect readably when a comparison of frames fails.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.top << "," << r.left << ")-(" << r.bottom << "," << r.right << ")";
}

class WindManTest : public ::testing::Test, protected VideoFixture {
 protected:
  std::string Cells(int row, int from, int to, int page = 0) const {
    std::string text;
    for (int column = from; column <= to; ++column) {
      text.push_back(static_cast<char>(video.Char(row, column, page)));
    }
    return text;
  }

  // Every cell of page 0 outside the window's box: in a shadow rectangle with the characters
  // kept (or turned to shade) and the shadow attribute, elsewhere untouched.
  void ExpectOutside(const Rect& box, const std::vector<Rect>& shadow, int shadow_attr,
                     char shadow_char = 0) {
    // Walks the whole page and not just the window's surroundings, so that a stray write anywhere
    // on it is caught. Cells within the box are skipped; the caller checks those itself.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (box.Holds(row, column)) continue;
        SCOPED_TRACE(::testing::Message() << "cell " << row << "," << column);
        bool shaded = false;
        for (const Rect& r : shadow) shaded = shaded || r.Holds(row, column);
        if (!shaded) {
          EXPECT_TRUE(Untouched(row, column));
          continue;
        }
        // Without a shadow_char the shadow only recolours, so the old character must still be
        // there. The cast to an unsigned byte matters for shade characters such as 0xB0, which
        // would be negative where char is signed.
        EXPECT_EQ(video.Char(row, column), shadow_char != 0 ? static_cast<std::uint8_t>(shadow_char)
                                                            : OldCharAt(row, column));
        EXPECT_EQ(video.Attr(row, column), shadow_attr);
      }
    }
  }

  // The box of each frame shown, found by its one top-left and one bottom-right corner.
  std::vector<std::optional<Rect>> frames;
  // Installs a flush callback that measures the frame on the screen each time it is shown. It
  // relies on the two corner characters occurring nowhere else on page 0, and it appends to
  // frames, so a caller running several cases has to clear that first.
  void RecordFrames(char top_left, char bottom_right) {
    display.on_flush = [this, top_left, bottom_right](const host::VideoMemory& shown) {
      std::vector<std::pair<int, int>> tl, br;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          const char c = static_cast<char>(shown.Char(row, column));
          if (c == top_left) tl.emplace_back(row, column);
          if (c == bottom_right) br.emplace_back(row, column);
        }
      }
      // A missing or second corner is recorded as an empty entry. It equals no expected Rect, so
      // the comparison fails instead of the frame being dropped unnoticed.
      if (tl.size() != 1 || br.size() != 1) {
        frames.push_back(std::nullopt);
        return;
      }
      // The corners belong to the border, so one cell is taken off on each side to get the
      // interior, which is how the expected steps are written.
      frames.push_back(Rect{tl[0].first + 1, tl[0].second + 1, br[0].first - 1, br[0].second - 1});
    };
  }
};

TEST_F(WindManTest, DrawsTheSetupFormsWindow) {
  screen::WindMan(device, kSetupForm);

  const std::string top = "\xDA[ORB Config Setup]" + std::string(53, '\xC4') + "\xBF";
  const std::string middle = "\xB3" + std::string(71, ' ') + "\xB3";
  const std::string bottom = "\xC0" + std::string(71, '\xC4') + "\xD9";
  ASSERT_EQ(top.size(), 73u);
  EXPECT_EQ(Cells(4, 4, 76), top);
  for (int row = 5; row <= 21; ++row) EXPECT_EQ(Cells(row, 4, 76), middle) << row;
  EXPECT_EQ(Cells(22, 4, 76), bottom);

  for (int row = 4; row <= 22; ++row) {
    for (int column = 4; column <= 76; ++column) {
      // Only the 16 letters of the title, columns 6 to 21, have the title's colour: 14 on
      // background 1 is 1 * 16 + 14 = 30. The brackets in columns 5 and 22 keep the border's 16.
      const bool title_text = row == 4 && column >= 6 && column <= 21;
      EXPECT_EQ(video.Attr(row, column), title_text ? 30 : 16) << row << "," << column;
    }
  }
  // The shadow is two columns wide to the right of the box and one row high below it. It starts
  // one row below the box's top and two columns in from its left edge.
  ExpectOutside({4, 4, 22, 76}, {{5, 77, 22, 78}, {23, 6, 23, 78}}, 8);
  // The bytes after the first page belong to the other pages, which a window on page 0 must leave
  // alone.
  for (std::size_t at = host::VideoMemory::kPageSize; at < before.size(); ++at) {
    ASSERT_EQ(video.bytes()[at], before[at]) << at;
  }
}

// Nine steps, each shown and followed by 12 groups of 25 retrace starts, the last one too.
TEST_F(WindManTest, SetupFormsWindowGrowsInNineDelayedSteps) {
  for (const bool no_wait : {true, false}) {
    SCOPED_TRACE(no_wait ? "no-wait" : "waiting");
    VideoFixture fixture;
    std::vector<long> at_flush;
    // Takes the retrace count as each step is shown, so the difference of two neighbours is one
    // step's delay plus the time its cells took to write.
    fixture.display.on_flush = [&](const host::VideoMemory&) {
      at_flush.push_back(fixture.Retraces());
    };
    screen::Window window = kSetupForm;
    window.no_wait = no_wait;
    screen::WindMan(fixture.device, window);

    ASSERT_EQ(at_flush.size(), 9u);
    // Explode 11 gives (11 + 1) * 25 = 300 retraces. They come after the flush, so the last step's
    // delay shows only in the final count.
    EXPECT_EQ(fixture.Retraces() - at_flush.back(), 300);
    for (std::size_t step = 0; step < at_flush.size(); ++step) {
      const long since = step == 0 ? at_flush[0] : at_flush[step] - at_flush[step - 1];
      // no_wait drops the wait for each cell but not the delay between steps, so the first flush
      // comes at 0 and the others exactly 300 apart.
      if (no_wait) {
        EXPECT_EQ(since, step == 0 ? 0 : 300) << step;  // nothing but the delay costs time
      } else {
        EXPECT_GT(since, step == 0 ? 0 : 300) << step;  // the step's cells wait too
      }
    }
  }
}

// How the box grows step by step: the longer side by the rounded ratio of the sides.
TEST_F(WindManTest, GrowsFromTheCentreInSteps) {
  struct Case {
    const char* name;
    Rect interior;
    std::vector<Rect> steps;
  };
  // For the setup form the interior is 17 rows by 71 columns, and 71 / 17 rounds to 4: each step
  // adds one row and four columns on each side. Step 8 reaches columns 8 to 72, and step 9 would
  // reach 4 to 76 but is clamped to 5 to 75.
  const Case cases[] = {
      {"1 x 1", {10, 10, 10, 10}, {{10, 10, 10, 10}}},
      {"2 x 2", {10, 10, 11, 11}, {{10, 10, 11, 11}}},
      {"square 7 x 7", {5, 10, 11, 16}, {{7, 12, 9, 14}, {6, 11, 10, 15}, {5, 10, 11, 16}}},
      {"40 by 4", {10, 21, 13, 60}, {{11, 31, 12, 50}, {10, 21, 13, 60}}},
      {"4 by 12", {2, 10, 13, 13}, {{5, 11, 10, 12}, {2, 10, 13, 13}}},
      {"6 by 3, clamped", {10, 20, 12, 25}, {{10, 21, 12, 24}, {10, 20, 12, 25}}},
      {"setup form",
       {5, 5, 21, 75},
       {{12, 36, 14, 44},
        {11, 32, 15, 48},
        {10, 28, 16, 52},
        {9, 24, 17, 56},
        {8, 20, 18, 60},
        {7, 16, 19, 64},
        {6, 12, 20, 68},
        {5, 8, 21, 72},
        {5, 5, 21, 75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frames.clear();
    RecordFrames('\xDA', '\xD9');
    screen::Window window = kSetupForm;
    window.top = c.interior.top;
    window.left = c.interior.left;
    window.bottom = c.interior.bottom;
    window.right = c.interior.right;
    // Frames are recorded on flushes, and only a positive explode flushes; 1 is the value with the
    // shortest delay among those tested here.
    window.explode = 1;
    window.shadow = 0;
    window.no_wait = true;
    screen::WindMan(device, window);
    // Wrapped in optionals to match the type of frames, where an empty entry stands for a frame
    // that could not be measured.
    std::vector<std::optional<Rect>> expected(c.steps.begin(), c.steps.end());
    EXPECT_EQ(frames, expected);
    // Puts the background back, so that the corners of this window are not found again in the next
    // case.
    video.bytes() = before;
  }
}

// Explode 0 draws once; any other value draws each step, and only a positive one waits.
TEST_F(WindManTest, ExplodeValueChoosesStepsAndDelay) {
  struct Case {
    int explode;
    long flushes, retraces;  // a 5 x 5 interior: steps of 5 x 5 and 7 x 7 cells
  };
  // With waiting on, each cell written costs one retrace: 5 * 5 = 25 for the first step and 7 * 7
  // = 49 for the full box. Explode 1 adds a delay of (1 + 1) * 25 = 50 after each of its two
  // steps, and explode 11 adds 300.
  const Case cases[] = {
      {0, 0, 49}, {-5, 0, 25 + 49}, {1, 2, 25 + 49 + 2 * 50}, {11, 2, 25 + 49 + 2 * 300}};
  // Holds the screen of the first case, drawn in one go, as the measure for the cases that grow.
  std::optional<VideoFixture::Bytes> full;
  for (const Case& c : cases) {
    VideoFixture fixture;
    screen::WindMan(fixture.device, {10, 30, 14, 34, 2, 7, 4, c.explode, 0, 15, "", 0, false});
    EXPECT_EQ(fixture.Flushes(), c.flushes) << c.explode;
    EXPECT_EQ(fixture.Retraces(), c.retraces) << c.explode;
    if (!full) full = fixture.video.bytes();
    EXPECT_EQ(fixture.video.bytes(), *full) << c.explode;  // the same window in the end
  }
}

// An interior of no rows or no columns is the border alone, drawn or grown alike; one narrower
// than that draws nothing.
TEST_F(WindManTest, AnInteriorOfNoCellsIsItsBorderAlone) {
  struct Case {
    const char* name;
    Rect interior;
    Rect box;
    std::vector<std::string> lines;  // the box's rows, from its top
  };
  // A right edge one less than the left means a width of 0, and the two border columns then stand
  // side by side. With no rows the interior is still four wide, so ORB is cut to the two letters
  // that fit between the brackets.
  const Case cases[] = {
      {"no columns",
       {10, 30, 12, 29},
       {9, 29, 13, 30},
       {"\xDA\xBF", "\xB3\xB3", "\xB3\xB3", "\xB3\xB3", "\xC0\xD9"}},
      {"no rows", {10, 30, 9, 33}, {9, 29, 10, 34}, {"\xDA[OR]\xBF", "\xC0\xC4\xC4\xC4\xC4\xD9"}},
      {"neither", {10, 30, 9, 29}, {9, 29, 10, 30}, {"\xDA\xBF", "\xC0\xD9"}},
      {"fewer than no columns", {10, 30, 12, 27}, {0, 0, -1, -1}, {}},
  };
  for (const Case& c : cases) {
    for (const int explode : {0, -1, 3}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", explode " << explode);
      screen::Window window = kSetupForm;
      window.top = c.interior.top;
      window.left = c.interior.left;
      window.bottom = c.interior.bottom;
      window.right = c.interior.right;
      window.title = "ORB";
      window.explode = explode;
      window.shadow = 0;
      window.no_wait = true;
      screen::WindMan(device, window);
      // The last case has no lines, so nothing is compared here; its empty box then makes
      // ExpectOutside demand that the whole page is untouched.
      for (std::size_t at = 0; at < c.lines.size(); ++at) {
        const int row = c.box.top + static_cast<int>(at);
        EXPECT_EQ(Cells(row, c.box.left, c.box.right), c.lines[at]) << row;
      }
      ExpectOutside(c.box, {}, 0);
      video.bytes() = before;
    }
  }
}

TEST_F(WindManTest, SetsTheTitleIntoTheTopBorder) {
  struct Case {
    int style, right;  // left is 5, so the interior is right - 4 wide
    std::string_view title;
    std::string top;  // from column 4 to right + 1
    int title_length;
  };
  // The cases keep only a string_view of this title, so it has to live as long as they do.
  const std::string long_title(75, 'T');
  const Case cases[] = {
      {2, 5, "ORB", "\xC9\xCD\xBB", 0},                // 1 wide: no room for a title
      {2, 6, "ORB", "\xC9[]\xBB", 0},                  // 2 wide: the brackets only
      {2, 9, "ORB Config Setup", "\xC9[ORB]\xBB", 3},  // cut to the width - 2
      {2, 12, "ORB", "\xC9[ORB]\xCD\xCD\xCD\xBB", 3},
      {2, 10, "", "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", 0},
      {2, 75, long_title, "\xC9[" + std::string(69, 'T') + "]\xBB", 69},
      {0, 12, "ORB", " [ORB]    ", 3},  // a blank border still shows the title
      {6, 12, "ORB", " [ORB]    ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "style " << c.style << " right " << c.right << " title " << c.title);
    VideoFixture fixture;
    screen::WindMan(fixture.device,
                    {10, 5, 11, c.right, c.style, 7, 4, 0, 0, 15, c.title, 0, true});
    std::string top;
    for (int column = 4; column <= c.right + 1; ++column) {
      top.push_back(static_cast<char>(fixture.video.Char(9, column)));
      // The title's letters start at column 6, after the corner in 4 and the bracket in 5. With
      // right 9 the interior is 5 wide, the title is cut to 3 letters, and columns 6 to 8 have
      // 0x4F while the brackets around them stay 0x47.
      const bool title_text = column >= 6 && column < 6 + c.title_length;
      EXPECT_EQ(fixture.video.Attr(9, column), title_text ? 0x4F : 0x47) << column;
    }
    EXPECT_EQ(top, c.top);
    // The lines are the width + 2 long and no longer.
    for (int row = 9; row <= 12; ++row) {
      // Columns 3 and right + 2 lie just outside the border; a line one cell too long would change
      // one of them.
      EXPECT_TRUE(fixture.Untouched(row, 3)) << row;
      EXPECT_TRUE(fixture.Untouched(row, c.right + 2)) << row;
    }
  }
}

TEST_F(WindManTest, DrawsEachBorderStyle) {
  struct Case {
    int style;
    // Eight separate characters, because opposite sides may differ: style 5 has different ones for
    // left and right and for the top and bottom edges.
    std::string_view chars;  // top left, top edge, top right, left, right, bottom left,
                             // bottom edge, bottom right
  };
  const Case cases[] = {
      {1, "\xDA\xC4\xBF\xB3\xB3\xC0\xC4\xD9"},
      {2, "\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC"},
      {3, "\xD6\xC4\xB7\xBA\xBA\xD3\xC4\xBD"},
      {4, "\xD5\xCD\xB8\xB3\xB3\xD4\xCD\xBE"},
      {5, "\xDC\xDC\xDC\xDD\xDE\xDF\xDF\xDF"},
      {0, "        "},
      {6, "        "},
      {-1, "        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style);
    VideoFixture fixture;
    // Interior rows 10-12, columns 30-33.
    screen::WindMan(fixture.device, {10, 30, 12, 33, c.style, 14, 1, 0, 0, 15, "", 0, true});
    const auto at = [&](int row, int column) {
      return static_cast<char>(fixture.video.Char(row, column));
    };
    EXPECT_EQ(at(9, 29), c.chars[0]);
    for (int column = 30; column <= 33; ++column) {
      EXPECT_EQ(at(9, column), c.chars[1]) << column;
      EXPECT_EQ(at(13, column), c.chars[6]) << column;
    }
    EXPECT_EQ(at(9, 34), c.chars[2]);
    for (int row = 10; row <= 12; ++row) {
      EXPECT_EQ(at(row, 29), c.chars[3]) << row;
      for (int column = 30; column <= 33; ++column) EXPECT_EQ(at(row, column), ' ');
      EXPECT_EQ(at(row, 34), c.chars[4]) << row;
    }
    EXPECT_EQ(at(13, 29), c.chars[5]);
    EXPECT_EQ(at(13, 34), c.chars[7]);
    // Border and interior share one attribute, 1 * 16 + 14 = 0x1E, also in the styles whose border
    // is blank.
    for (int row = 9; row <= 13; ++row) {
      for (int column = 29; column <= 34; ++column) {
        EXPECT_EQ(fixture.video.Attr(row, column), 0x1E) << row << "," << column;
      }
    }
  }
}

TEST_F(WindManTest, DrawsEachKindOfShadow) {
  // Interior rows 10-14, columns 20-40: the box is rows 9-15, columns 19-41.
  const std::vector<Rect> lower_left = {{10, 17, 15, 18}, {16, 17, 16, 39}};
  // Either shadow keeps the width of the box, 23 columns, in its bottom row, moved two columns to
  // its side: columns 19 to 41 become 21 to 43 here and 17 to 39 for the lower left.
  const std::vector<Rect> lower_right = {{10, 42, 15, 43}, {16, 21, 16, 43}};
  struct Case {
    int shadow;
    std::vector<Rect> rects;
    int attribute;
    char shade;  // 0: the characters stay
  };
  // The sign chooses the kind. Negative values keep the characters: -1 and -2 fall to the left
  // with attributes 0 and 8, and the values from -3 down fall to the right with 8. A positive
  // value falls to the left, is itself the attribute and fills the shadow with 0xB0.
  const Case cases[] = {
      {0, {}, 0, 0},
      {-1, lower_left, 0, 0},
      {-2, lower_left, 8, 0},
      {-3, lower_right, 8, 0},
      {-4, lower_right, 8, 0},
      {-30, lower_right, 8, 0},
      {7, lower_left, 7, '\xB0'},
      {0x4E, lower_left, 0x4E, '\xB0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow);
    screen::WindMan(device, {10, 20, 14, 40, 1, 7, 0, 0, c.shadow, 15, "", 0, true});
    // Checks that the box lies where the rectangles above assume before its surroundings are
    // judged.
    EXPECT_EQ(video.Char(9, 19), 0xDA);
    EXPECT_EQ(video.Char(15, 41), 0xD9);
    ExpectOutside({9, 19, 15, 41}, c.rects, c.attribute, c.shade);
    video.bytes() = before;
  }
}

// Every write goes to the page given and waits as told.
TEST_F(WindManTest, WritesOnThePageGivenAndWaitsAsTold) {
  struct Case {
    int page;
    bool no_wait;
    long retraces;  // 19 lines of 73, the title's 16 and the shadow's 18 x 2 + 73
  };
  // The title's 16 cells are counted on top of the 73 of the top line, so they cost a second wait.
  // The sum is 1387 + 16 + 36 + 73 = 1512 retraces, the same on either page.
  const Case cases[] = {{0, false, 19 * 73 + 16 + 18 * 2 + 73},
                        {2, false, 19 * 73 + 16 + 18 * 2 + 73},
                        {2, true, 0},
                        {7, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " no-wait " << c.no_wait);
    VideoFixture fixture;
    screen::Window window = kSetupForm;
    // The delay between steps would cost retraces even with no_wait, so the window is drawn in one
    // go to leave the cell waits alone in the count.
    window.explode = 0;
    window.page = c.page;
    window.no_wait = c.no_wait;
    screen::WindMan(fixture.device, window);
    EXPECT_EQ(fixture.Retraces(), c.retraces);
    EXPECT_EQ(fixture.video.Char(4, 4, c.page), 0xDA);
    EXPECT_EQ(fixture.video.Char(4, 6, c.page), 'O');
    EXPECT_EQ(fixture.video.Attr(4, 6, c.page), 30);
    // Row 23, column 78 is the far corner of the shadow, which shows that the shadow too went to
    // the page given.
    EXPECT_EQ(fixture.video.Attr(23, 78, c.page), 8);
    for (int page = 0; page < host::VideoMemory::kPages; ++page) {
      if (page == c.page) continue;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          ASSERT_TRUE(fixture.Untouched(row, column, page)) << page << ":" << row << "," << column;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orb
