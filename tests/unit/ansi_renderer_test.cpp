/*
 * Checks the renderer by playing its output into a virtual terminal and comparing what that shows
 * with the screen image it was given. AnsiRenderer remembers the last image, so the first Render
 * draws everything and later ones send differences; many tests therefore render twice and compare
 * with a fresh renderer. Mismatch is the shared judge of cells, cursor and style, with expected
 * colours worked out here from the CGA attribute. Other tests bound the bytes sent, vary terminal
 * size, character set and palette, and check how video memory becomes an image.
 */
#include "text/ansi_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "virtual_terminal.h"

namespace orb {
namespace {

using testing::VirtualTerminal;

}  // namespace

void PrintTo(text::ColourMode mode, std::ostream* out) {
  *out << (mode == text::ColourMode::kColour ? "colour" : "no colour");
}

namespace {

// The colours a CGA attribute must show as: blue is ANSI 4, red ANSI 1, 8-15 the bright ones.
constexpr int kForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// Eight entries only, because bit 7 of the attribute means blink and leaves three bits for the
// background.
constexpr int kBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// Splits an attribute into blink (bit 7), background (bits 4-6) and foreground (bits 0-3). 0x9C
// gives blink, background 1 as 44 and foreground 12 as 91. Without colour the terminal's default
// pair 39 and 49 is expected, and blink is all that remains of the attribute.
VirtualTerminal::Pen ExpectedPen(std::uint8_t attribute, text::ColourMode mode) {
  const bool blink = (attribute & 0x80) != 0;
  if (mode == text::ColourMode::kNoColour) return {39, 49, blink};
  return {kForeground[attribute & 15], kBackground[(attribute >> 4) & 7], blink};
}

std::string Describe(const VirtualTerminal::Cell& cell) {
  return "U+" + std::to_string(static_cast<std::uint32_t>(cell.character)) + " fg " +
         std::to_string(cell.pen.foreground) + " bg " + std::to_string(cell.pen.background) +
         (cell.pen.blink ? " blink" : "");
}

// Empty when the terminal shows the screen from row `top` on, as much of it as fits; else what
// differs first.
std::string Mismatch(const VirtualTerminal& terminal, const text::ScreenImage& image,
                     text::ColourMode mode, int top = 0) {
  // Only the area that both terminal and screen have is compared, so a larger terminal's outer
  // cells need a check of their own.
  const int rows = std::min(terminal.rows, text::ScreenImage::kRows);
  const int columns = std::min(terminal.columns, text::ScreenImage::kColumns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Only the image is shifted by `top`: terminal row 0 shows image row `top`.
      const text::Cell& cell = image.at(row + top, column);
      const VirtualTerminal::Cell wanted{text::cp437::ToUnicode(cell.character),
                                         ExpectedPen(cell.attribute, mode)};
      if (terminal.at(row, column) != wanted) {
        return "row " + std::to_string(row) + " column " + std::to_string(column) + ": shows " +
               Describe(terminal.at(row, column)) + ", wanted " + Describe(wanted);
      }
    }
  }
  // The position counts only while the cursor shows, and a cursor outside the visible part is
  // expected at the nearest edge. With five rows and top 20, a cursor on row 3 gives 3 - 20 = -17
  // and is held at row 0; on 70 columns, column 79 becomes 69.
  if (terminal.cursor_visible != image.cursor.visible) return "cursor visibility";
  if (image.cursor.visible && (terminal.row != std::clamp(image.cursor.row - top, 0, rows - 1) ||
                               terminal.column != std::min(image.cursor.column, columns - 1))) {
    return "cursor at " + std::to_string(terminal.row) + "," + std::to_string(terminal.column);
  }
  // The numbers are the parameters of the cursor style sequence: 4 for a steady underline, 2 for a
  // steady block. The style is compared even when the cursor is hidden.
  const int style = image.cursor.shape == text::CursorShape::kUnderline ? 4 : 2;
  if (terminal.cursor_style != style)
    return "cursor style " + std::to_string(terminal.cursor_style);
  return "";
}

text::ScreenImage Blank() {
  return text::ScreenImage{};
}

// The same seed gives the same image within a build, so a failure named by its seed can be
// repeated. Characters and attributes take any byte value, which brings in control codes, blink
// and all colour pairs, and the cursor is hidden in about one image out of four.
text::ScreenImage Random(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  text::ScreenImage image;
  for (text::Cell& cell : image.cells) {
    cell = text::Cell{static_cast<std::uint8_t>(byte(random)),
                      static_cast<std::uint8_t>(byte(random))};
  }
  image.cursor.row = byte(random) % text::ScreenImage::kRows;
  image.cursor.column = byte(random) % text::ScreenImage::kColumns;
  image.cursor.visible = byte(random) % 4 != 0;
  image.cursor.shape = byte(random) % 2 ? text::CursorShape::kBlock : text::CursorShape::kUnderline;
  return image;
}

// A few cells of `image` changed, some in runs and some alone, as a program's update would.
text::ScreenImage Touched(text::ScreenImage image, unsigned seed, int changes) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> cell(
      0, text::ScreenImage::kRows * text::ScreenImage::kColumns - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < changes; ++i) {
    const int start = cell(random);
    const int run = 1 + byte(random) % 6;
    // About two runs in three use 0x1E and the rest a random attribute, so neighbouring changes
    // sometimes share a colour and sometimes don't.
    const auto attribute = static_cast<std::uint8_t>(byte(random) % 3 == 0 ? byte(random) : 0x1E);
    // The index runs over the whole screen, so a run may go on from the end of one row to the
    // start of the next; the bound stops it at the last cell.
    for (int k = start;
         k < std::min(start + run, text::ScreenImage::kRows * text::ScreenImage::kColumns); ++k) {
      image.cells[static_cast<std::size_t>(k)] =
          text::Cell{static_cast<std::uint8_t>(byte(random)), attribute};
    }
  }
  // Stays on the same row: column 79 goes to (79 + 7) % 80 = 6.
  image.cursor.column = (image.cursor.column + 7) % text::ScreenImage::kColumns;
  return image;
}

// Takes and returns the image by value, so calls can be nested and the caller's image stays as it
// was. The text isn't wrapped, so column plus length must stay within the row: "1234" at column 76
// fills 76 to 79 exactly.
text::ScreenImage WithText(text::ScreenImage image, int row, int column, std::string_view text,
                           std::uint8_t attribute) {
  for (const char c : text) {
    image.at(row, column++) = text::Cell{static_cast<std::uint8_t>(c), attribute};
  }
  return image;
}

struct Pair {
  std::string name;
  text::ScreenImage before;
  text::ScreenImage after;
};

// Builds the transitions that the redraw tests go through. The eleven named ones come first and
// the seeded ones after them, three for each seed; the terminal size test cuts the list short and
// relies on this order.
std::vector<Pair> Pairs() {
  const text::ScreenImage form =
      WithText(WithText(Blank(), 0, 0, "ORB Setup", 0x1F), 24, 70, "\xB3 F1 Help", 0x70);
  text::ScreenImage hidden = form;
  hidden.cursor.visible = false;
  text::ScreenImage block = form;
  block.cursor.shape = text::CursorShape::kBlock;
  text::ScreenImage moved = form;
  moved.cursor = text::ScreenCursor{12, 79, true, text::CursorShape::kUnderline};
  // Writes up to the last column, where a real terminal may wrap or hold the cursor back, so the
  // next move must not depend on where it was left.
  text::ScreenImage last_column = WithText(form, 3, 76, "1234", 0x8C);
  // The same characters in another attribute, so a comparison of characters alone would miss the
  // change.
  text::ScreenImage warning = WithText(form, 0, 0, "ORB Setup", 0x9C);

  std::vector<Pair> pairs = {
      {"blank to blank", Blank(), Blank()},
      {"blank to form", Blank(), form},
      {"form to blank", form, Blank()},
      {"form to itself", form, form},
      {"cursor hidden", form, hidden},
      {"cursor shown", hidden, form},
      {"cursor shape", form, block},
      {"cursor moved", form, moved},
      {"last columns written", form, last_column},
      {"last columns cleared", last_column, form},
      {"colour alone changes", form, warning},
  };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const text::ScreenImage random = Random(seed);
    pairs.push_back({"random " + std::to_string(seed) + " to random", random, Random(seed + 100)});
    // The number of changed runs grows with the seed, from 3 to 36, which covers both sparse and
    // crowded updates.
    pairs.push_back({"random " + std::to_string(seed) + " touched", random,
                     Touched(random, seed, static_cast<int>(seed) * 3)});
    pairs.push_back({"form touched " + std::to_string(seed), form, Touched(form, seed + 50, 4)});
  }
  return pairs;
}

class AnsiRendererModes : public ::testing::TestWithParam<text::ColourMode> {};

TEST_P(AnsiRendererModes, DiffFromTheOldScreenEqualsAFullRedrawOfTheNew) {
  const text::ColourMode mode = GetParam();
  for (const Pair& pair : Pairs()) {
    SCOPED_TRACE(pair.name);
    text::AnsiRenderer renderer(mode);
    VirtualTerminal updated;
    // Old content on the terminal makes a cell that the first Render fails to draw show up as a
    // mismatch, where an empty terminal could hide it.
    updated.Scribble();
    updated.Feed(renderer.Render(pair.before));
    // Stops at once if the first screen is wrong, as the difference sent next builds on it.
    ASSERT_EQ(Mismatch(updated, pair.before, mode), "");
    updated.Feed(renderer.Render(pair.after));

    // With nothing remembered, this renderer has to draw the whole of `after`, which gives the
    // reference for the updated terminal.
    text::AnsiRenderer fresh(mode);
    VirtualTerminal redrawn;
    redrawn.Scribble();
    redrawn.Feed(fresh.Render(pair.after));

    EXPECT_EQ(updated.faults, std::vector<std::string>{});
    EXPECT_EQ(redrawn.faults, std::vector<std::string>{});
    EXPECT_EQ(Mismatch(redrawn, pair.after, mode), "");
    EXPECT_EQ(Mismatch(updated, pair.after, mode), "");
    EXPECT_TRUE(updated.cells == redrawn.cells);
  }
}

TEST_P(AnsiRendererModes, AfterForgetEverythingIsDrawnAgain) {
  const text::ColourMode mode = GetParam();
  const text::ScreenImage image = Random(7);
  text::AnsiRenderer renderer(mode);
  // The output is dropped, but the renderer now takes the image as shown. Without Forget the
  // second Render of the same image would be empty and the scribbled terminal would stay as it
  // was.
  renderer.Render(image);
  renderer.Forget();
  VirtualTerminal terminal;
  terminal.Scribble();
  terminal.Feed(renderer.Render(image));
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  EXPECT_EQ(Mismatch(terminal, image, mode), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, AnsiRendererModes,
                         ::testing::Values(text::ColourMode::kColour, text::ColourMode::kNoColour),
                         [](const ::testing::TestParamInfo<text::ColourMode>& param_info) {
                           // These become part of the test names, where GoogleTest accepts no
                           // spaces, hence "NoColour".
                           return param_info.param == text::ColourMode::kColour ? "Colour"
                                                                                : "NoColour";
                         });

TEST(AnsiRenderer, ShowsCgaColoursAsAnsiColours) {
  struct Case {
    std::uint8_t attribute;
    VirtualTerminal::Pen pen;
  };
  // Order matters, as each entry is also a change from its neighbour. 0x07 and 0x0C come twice for
  // that reason: after 0x9C, the second 0x0C keeps its foreground 91 but has to drop blink and go
  // from background 44 to 40.
  const Case cases[] = {
      {0x07, {37, 40, false}}, {0x01, {34, 40, false}}, {0x04, {31, 40, false}},
      {0x02, {32, 40, false}}, {0x03, {36, 40, false}}, {0x05, {35, 40, false}},
      {0x06, {33, 40, false}}, {0x00, {30, 40, false}}, {0x08, {90, 40, false}},
      {0x09, {94, 40, false}}, {0x0C, {91, 40, false}}, {0x0E, {93, 40, false}},
      {0x0F, {97, 40, false}}, {0x1E, {93, 44, false}}, {0x4F, {97, 41, false}},
      {0x30, {30, 46, false}}, {0x70, {30, 47, false}}, {0x60, {30, 43, false}},
      {0x8C, {91, 40, true}},  {0x9C, {91, 44, true}},  {0x0C, {91, 40, false}},
      {0xF1, {34, 47, true}},  {0x17, {37, 44, false}}, {0x07, {37, 40, false}},
  };
  // One cell after the other, so that each colour is reached from the one before it.
  text::ScreenImage image;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    image.at(5, static_cast<int>(i)) = text::Cell{'X', cases[i].attribute};
    // The mirrored row runs through the same changes backwards: with 24 cases, case 0 stands at
    // column 23 and case 23 at column 0.
    image.at(6, static_cast<int>(std::size(cases) - 1 - i)) = text::Cell{'Y', cases[i].attribute};
  }
  text::AnsiRenderer renderer(text::ColourMode::kColour);
  VirtualTerminal terminal;
  // The blank screen goes first, so that the coloured cells are sent as a difference and not as
  // part of a full drawing.
  terminal.Feed(renderer.Render(text::ScreenImage{}));
  terminal.Feed(renderer.Render(image));
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(terminal.at(5, static_cast<int>(i)).pen, cases[i].pen)
        << "attribute 0x" << std::hex << int{cases[i].attribute};
    EXPECT_EQ(terminal.at(6, static_cast<int>(std::size(cases) - 1 - i)).pen, cases[i].pen)
        << "attribute 0x" << std::hex << int{cases[i].attribute} << " (right to left)";
  }
}

TEST(AnsiRenderer, WithoutColourSendsNoColourCode) {
  text::AnsiRenderer renderer(text::ColourMode::kNoColour);
  const std::string bytes = renderer.Render(Random(3)) + renderer.Render(Random(4));
  // Goes from one escape sequence to the next. Each ends at the first of the listed letters, and
  // only those ending in m set colours or attributes.
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_of("mHCJhlq", at + 2);
    ASSERT_NE(end, std::string::npos);
    if (bytes[end] != 'm') continue;
    // The text between the bracket and the m: for ESC [0;5m, with the ESC at 0, the end is 5 and
    // the 3 characters from 2 on are "0;5".
    const std::string codes = bytes.substr(at + 2, end - at - 2);
    // 0 resets, 5 turns blink on and 25 turns it off. Blink isn't a colour, so it is still sent in
    // this mode.
    EXPECT_TRUE(codes == "0" || codes == "5" || codes == "25" || codes == "0;5") << codes;
  }
}

// Small changes cost few bytes: no redraw of what stayed, no colour code where none changed.
TEST(AnsiRenderer, SendsOnlyWhatChanged) {
  text::ScreenImage base = WithText(Blank(), 2, 10, "Looking For: NODELIST.123", 0x0E);
  base.cursor = text::ScreenCursor{3, 0, true, text::CursorShape::kUnderline};
  struct Case {
    std::string name;
    std::function<void(text::ScreenImage&)> change;
    // An upper limit, not an exact size, so the renderer may choose other sequences of similar
    // length. For one character, a move ESC [3;36H takes 7 bytes, the character 1 and the move
    // back ESC [4;1H 6, together 14 of the 16 allowed. Hiding the cursor with ESC [?25l takes
    // exactly 6.
    std::size_t most_bytes;
    bool colour_code;
  };
  const std::vector<Case> cases = {
      {"nothing", [](text::ScreenImage&) {}, 0, false},
      {"one character, same colour", [](text::ScreenImage& s) { s.at(2, 35).character = '4'; }, 16,
       false},
      {"one colour", [](text::ScreenImage& s) { s.at(2, 10).attribute = 0x0B; }, 24, true},
      {"two characters close together",
       [](text::ScreenImage& s) {
         s.at(2, 33).character = '2';
         s.at(2, 35).character = '2';
       },
       18, false},
      {"cursor moves", [](text::ScreenImage& s) { s.cursor.row = 9; }, 8, false},
      {"cursor hides", [](text::ScreenImage& s) { s.cursor.visible = false; }, 6, false},
      {"cursor becomes a block",
       [](text::ScreenImage& s) { s.cursor.shape = text::CursorShape::kBlock; }, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text::AnsiRenderer renderer(text::ColourMode::kColour);
    VirtualTerminal terminal;
    terminal.Feed(renderer.Render(base));
    text::ScreenImage changed = base;
    c.change(changed);
    const std::string bytes = renderer.Render(changed);
    terminal.Feed(bytes);
    EXPECT_EQ(Mismatch(terminal, changed, text::ColourMode::kColour), "");
    EXPECT_LE(bytes.size(), c.most_bytes) << bytes.substr(1);
    // An m in the output can only be the end of a colour code, because none of the characters
    // changed in the cases is an m.
    EXPECT_EQ(bytes.find('m') != std::string::npos, c.colour_code) << bytes.substr(1);
    // Sent once, the same screen needs nothing more.
    EXPECT_EQ(renderer.Render(changed), "");
  }
}

// A terminal of another size than the screen: the part that fits is drawn, and nothing is ever
// written past its last column or row, so it never wraps or scrolls; a larger terminal keeps
// what it showed outside the screen.
TEST(AnsiRenderer, ShowsThePartOfTheScreenThatFitsTheTerminal) {
  // In turn: too small both ways, very small, one row short, one column short, and larger than the
  // screen.
  const std::pair<int, int> sizes[] = {{70, 20}, {20, 5}, {80, 24}, {79, 25}, {120, 40}};
  std::vector<Pair> pairs = Pairs();
  pairs.resize(20);  // the named ones and a few random ones
  for (const auto& [columns, rows] : sizes) {
    for (const Pair& pair : pairs) {
      SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows) + ": " + pair.name);
      text::AnsiRenderer renderer;
      renderer.SetSize(columns, rows);
      VirtualTerminal updated(columns, rows);
      updated.Scribble();
      // A copy from before any drawing, against which the cells outside the screen are compared at
      // the end.
      const VirtualTerminal scribbled = updated;
      updated.Feed(renderer.Render(pair.before));
      // top() is asked after Render, as the first row shown depends on the image just drawn.
      ASSERT_EQ(Mismatch(updated, pair.before, text::ColourMode::kColour, renderer.top()), "");
      updated.Feed(renderer.Render(pair.after));

      text::AnsiRenderer fresh;
      fresh.SetSize(columns, rows);
      VirtualTerminal redrawn(columns, rows);
      redrawn.Scribble();
      redrawn.Feed(fresh.Render(pair.after));

      EXPECT_EQ(updated.faults, std::vector<std::string>{});
      EXPECT_EQ(redrawn.faults, std::vector<std::string>{});
      // The updated renderer may have shown `before` from another row; for `after` it must settle
      // on the same first row as one that starts anew.
      EXPECT_EQ(renderer.top(), fresh.top());
      EXPECT_EQ(Mismatch(updated, pair.after, text::ColourMode::kColour, renderer.top()), "");
      EXPECT_TRUE(updated.cells == redrawn.cells);
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          // Cells within the screen may change. Of the sizes above only 120 x 40 has others:
          // columns 80 to 119 and rows 25 to 39.
          if (row < text::ScreenImage::kRows && column < text::ScreenImage::kColumns) continue;
          ASSERT_EQ(updated.at(row, column), scribbled.at(row, column))
              << "row " << row << " column " << column << " was written";
        }
      }
    }
  }
}

// A short terminal shows the rows down to the lowest one in use, as a terminal that had scrolled
// would: the form's 24 rows stay at the top, a run that reached the last row shows its end.
TEST(AnsiRenderer, AShortTerminalShowsTheRowsDownToTheLowestInUse) {
  struct Case {
    std::string name;
    int rows;
    int text_row;    // 0-based, -1 for none
    int cursor_row;  // 0-based
    bool cursor_visible;
    int top;
  };
  // The expected top is the lowest row in use minus the terminal's rows plus 1, and at least 0. A
  // row is in use if it holds text or a visible cursor. Five rows with text on row index 24 give
  // 24 - 5 + 1 = 20; a hidden cursor on 24 doesn't count, so text on 10 leaves 10 - 24 + 1, below
  // zero, and top stays 0.
  const Case cases[] = {
      {"the form on 80 x 24", 24, 23, 11, true, 0},
      {"a run that reached row 25", 24, 24, 24, true, 1},
      {"the cursor alone on row 25", 24, 10, 24, true, 1},
      {"a hidden cursor on row 25", 24, 10, 24, false, 0},
      {"five rows, text on row 25", 5, 24, 3, true, 20},
      {"five rows, text on row 3", 5, 2, 3, true, 0},
      {"twenty rows, cursor on row 22", 20, 21, 21, true, 2},
      {"a blank screen", 5, -1, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text::ScreenImage image = Blank();
    // Fills each row from the top down to text_row; -1 runs no iteration and leaves the screen
    // blank.
    for (int row = 0; row <= c.text_row; ++row) {
      image = WithText(image, row, 0, "Line " + std::to_string(row + 1), 0x0E);
    }
    image.cursor =
        text::ScreenCursor{c.cursor_row, 0, c.cursor_visible, text::CursorShape::kUnderline};
    text::AnsiRenderer renderer;
    renderer.SetSize(80, c.rows);
    VirtualTerminal terminal(80, c.rows);
    terminal.Feed(renderer.Render(image));
    EXPECT_EQ(terminal.faults, std::vector<std::string>{});
    EXPECT_EQ(renderer.top(), c.top);
    EXPECT_EQ(Mismatch(terminal, image, text::ColourMode::kColour, c.top), "");
  }
}

// Characters in the terminal's own character set: ISO-8859-1 where it has the symbol, else an
// ASCII stand-in; never a UTF-8 byte.
TEST(AnsiRenderer, DrawsTheSymbolsInTheTerminalsCharacterSet) {
  struct Case {
    std::uint8_t cp437;
    char32_t latin1;
    char ascii;
  };
  const Case cases[] = {
      {'A', U'A', 'A'},       {0x84, U'\u00E4', 'a'}, {0x82, U'\u00E9', 'e'},
      {0x9C, U'\u00A3', 'L'}, {0x15, U'\u00A7', 'S'}, {0xAB, U'\u00BD', '?'},
      {0xE1, U'\u00DF', 's'}, {0xC4, U'-', '-'},      {0xCD, U'-', '-'},
      {0xB3, U'|', '|'},      {0xBA, U'|', '|'},      {0xDA, U'+', '+'},
      {0xBC, U'+', '+'},      {0xC5, U'+', '+'},      {0xFE, U'*', '*'},
      {0xB0, U'.', '.'},      {0xB1, U':', ':'},      {0xB2, U'#', '#'},
      {0xDB, U'#', '#'},      {0xDF, U'#', '#'},      {0x00, U' ', ' '},
      {0xFF, U'\u00A0', ' '}, {0x18, U'^', '^'},      {0xF2, U'>', '>'},
  };
  text::ScreenImage image;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Every other column, so a blank cell lies between two symbols.
    image.at(3, static_cast<int>(2 * i)) = text::Cell{cases[i].cp437, 0x1E};
    // Cells close together are reached by writing the ones between again.
    image.at(4, static_cast<int>(2 * i)) = text::Cell{cases[i].cp437, 0x1E};
  }
  for (const text::cp437::Charset charset :
       {text::cp437::Charset::kLatin1, text::cp437::Charset::kAscii}) {
    const bool latin1 = charset == text::cp437::Charset::kLatin1;
    SCOPED_TRACE(latin1 ? "ISO-8859-1" : "ASCII");
    text::AnsiRenderer renderer(text::ColourMode::kColour, charset);
    VirtualTerminal terminal(80, 25, false);
    terminal.Scribble();
    std::string bytes = renderer.Render(Blank()) + renderer.Render(image);
    image.at(4, 1) = text::Cell{'x', 0x1E};
    bytes += renderer.Render(image);
    terminal.Feed(bytes);
    EXPECT_EQ(terminal.faults, std::vector<std::string>{});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const char32_t wanted = latin1 ? cases[i].latin1 : static_cast<char32_t>(cases[i].ascii);
      EXPECT_EQ(terminal.at(3, static_cast<int>(2 * i)).character, wanted)
          << "code 0x" << std::hex << int{cases[i].cp437};
      EXPECT_EQ(terminal.at(4, static_cast<int>(2 * i)).character, wanted)
          << "code 0x" << std::hex << int{cases[i].cp437} << " (after a change beside it)";
    }
    // A screen of every code: no byte of 0x80-0x9F in ISO-8859-1, nothing past ASCII else.
    text::ScreenImage every;
    // The 256 codes fill rows 0 to 2 and the first 16 cells of row 3, control codes and 0xFF
    // included.
    for (int code = 0; code < 256; ++code) {
      every.cells[static_cast<std::size_t>(code)] =
          text::Cell{static_cast<std::uint8_t>(code), 0x07};
    }
    text::AnsiRenderer all(text::ColourMode::kColour, charset);
    for (const char c : all.Render(every)) {
      // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the
      // comparisons below.
      const auto byte = static_cast<unsigned char>(c);
      // In ISO-8859-1 the bytes 0x80 to 0x9F are control codes that a terminal could act on, so a
      // CP437 code in that range must be translated and never passed through.
      EXPECT_TRUE(latin1 ? byte < 0x80 || byte >= 0xA0 : byte < 0x80) << int{byte};
    }
  }
}

// Where the terminal has only 8 colours a bright colour is bold in its base colour.
TEST(AnsiRenderer, WithEightColoursABrightColourIsBold) {
  struct Case {
    std::uint8_t attribute;
    VirtualTerminal::Pen pen;
  };
  // The fourth value is bold. Foreground 14 in 0x0E is 8 + 6, so it shows as 33, the colour of 6,
  // with bold; 0x06 is the same 33 without it. Blink stays separate: 0x8C has both.
  const Case cases[] = {
      {0x07, {37, 40, false, false}}, {0x0E, {33, 40, false, true}},  {0x1E, {33, 44, false, true}},
      {0x06, {33, 40, false, false}}, {0x08, {30, 40, false, true}},  {0x8C, {31, 40, true, true}},
      {0x0F, {37, 40, false, true}},  {0x30, {30, 46, false, false}}, {0x9C, {31, 44, true, true}},
      {0x17, {37, 44, false, false}},
  };
  text::ScreenImage image;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Neighbours differ in brightness, so bold has to be turned off as well as on: 0x1E at column
    // 2 is bold and 0x06 at column 3 is not.
    image.at(5, static_cast<int>(i)) = text::Cell{'X', cases[i].attribute};
    image.at(6, static_cast<int>(std::size(cases) - 1 - i)) = text::Cell{'Y', cases[i].attribute};
  }
  text::AnsiRenderer renderer(text::ColourMode::kColour, text::cp437::Charset::kUtf8,
                              text::Palette::k8);
  VirtualTerminal terminal;
  terminal.Feed(renderer.Render(text::ScreenImage{}));
  const std::string bytes = renderer.Render(image);
  terminal.Feed(bytes);
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  // Bright foregrounds are 90 to 97, so one that opens its sequence would show as "[9". The
  // changed cells lie on terminal rows 6 and 7, so moving to them doesn't produce that text.
  EXPECT_EQ(bytes.find("[9"), std::string::npos) << "no bright colour code";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(terminal.at(5, static_cast<int>(i)).pen, cases[i].pen)
        << "attribute 0x" << std::hex << int{cases[i].attribute};
    EXPECT_EQ(terminal.at(6, static_cast<int>(std::size(cases) - 1 - i)).pen, cases[i].pen)
        << "attribute 0x" << std::hex << int{cases[i].attribute} << " (right to left)";
  }
}

TEST(ScreenFromVideo, TakesPageZeroAndItsCursor) {
  host::VideoMemory video;
  // SetCell counts rows and columns from 1 and the image from 0, so (25, 80) comes back as at(24,
  // 79). Cursor positions count from 0 on both sides and are taken over unchanged.
  video.SetCell(1, 1, 'A', 0x1E);
  video.SetCell(25, 80, 0xDB, 0x8C);
  // The same cell on page 1: a 'Z' in the image would mean that the wrong page was read.
  video.SetCell(1, 1, 'Z', 0x70, 1);
  video.cursors[0] = host::VideoMemory::Cursor{4, 9, 6, 7};
  video.cursors[1] = host::VideoMemory::Cursor{20, 20, 0, 7};
  const text::ScreenImage image = text::ScreenFromVideo(video);
  EXPECT_EQ(image.at(0, 0), (text::Cell{'A', 0x1E}));
  EXPECT_EQ(image.at(24, 79), (text::Cell{0xDB, 0x8C}));
  EXPECT_EQ(image.at(0, 1), (text::Cell{' ', 0x07}));
  EXPECT_EQ(image.cursor, (text::ScreenCursor{4, 9, true, text::CursorShape::kUnderline}));
}

TEST(ScreenFromVideo, ShapesAndHidesTheCursorByItsScanLines) {
  struct Case {
    std::uint8_t start_line;
    std::uint8_t end_line;
    bool visible;
    text::CursorShape shape;
  };
  // The shape follows from the number of scan lines, end - start + 1, and not from their position:
  // 6-7 and 14-15 are two lines and give an underline, 4-7 and 12-15 are four and give a block.
  // Bit 0x20 of the start line hides the cursor, and the shape is still taken from the remaining
  // bits, so 0x26 with 7 is a hidden underline.
  const Case cases[] = {
      {6, 7, true, text::CursorShape::kUnderline},    // overwrite on an 8-line cell
      {4, 7, true, text::CursorShape::kBlock},        // insert on an 8-line cell
      {14, 15, true, text::CursorShape::kUnderline},  // overwrite on a 16-line cell
      {12, 15, true, text::CursorShape::kBlock},      // insert on a 16-line cell
      {7, 7, true, text::CursorShape::kUnderline},
      {0, 7, true, text::CursorShape::kBlock},
      {0x20 | 6, 7, false, text::CursorShape::kUnderline},
      {0x20 | 4, 7, false, text::CursorShape::kBlock},
  };
  for (const Case& c : cases) {
    host::VideoMemory video;
    video.cursors[0].start_line = c.start_line;
    video.cursors[0].end_line = c.end_line;
    const text::ScreenCursor cursor = text::ScreenFromVideo(video).cursor;
    EXPECT_EQ(cursor.visible, c.visible) << int{c.start_line} << "-" << int{c.end_line};
    EXPECT_EQ(cursor.shape, c.shape) << int{c.start_line} << "-" << int{c.end_line};
  }
}

}  // namespace
}  // namespace orb
