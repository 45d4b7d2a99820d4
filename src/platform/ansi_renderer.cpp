/*
 * Turns the text screen in video memory into the escape sequences and UTF-8 text that bring a
 * terminal up to date. ScreenFromVideo takes a snapshot; Render compares it cell by cell with the
 * one sent before, and for a changed cell goes through MoveTo, then SetPen, then the character.
 * The optional members record what the terminal is known to hold, and an empty one means unknown,
 * which forces output. Bytes returned by Render must therefore reach the terminal in full and in
 * order, or Forget must be called before the next Render.
 */
#include "platform/ansi_renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace orb::platform {

namespace {

constexpr std::uint8_t kBlink = 0x80;

// CGA numbers colours blue-green-red from bit 0, ANSI red-green-blue: bits 0 and 2 swap.
constexpr int kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Foreground(std::uint8_t attribute) {
  // Bits 0-2 choose the colour and bit 3 the bright range: 0x0C has bit 3 set and colour 4, so 90
  // + 1 = 91, bright red.
  const int cga = attribute & 0x0F;
  return (cga & 8 ? 90 : 30) + kAnsiOfCga[cga & 7];
}

int Background(std::uint8_t attribute) {
  // Bit 7 is masked off because it means blink here, not a bright background: 0x1F gives colour 1,
  // so 40 + 4 = 44, blue.
  return 40 + kAnsiOfCga[(attribute >> 4) & 7];
}

void AppendNumber(std::string& out, int number) {
  out += std::to_string(number);
}

}  // namespace

CursorShape ShapeFromScanLines(std::uint8_t start_line, std::uint8_t end_line) {
  const int start = start_line & 0x1F;
  return end_line - start <= 1 ? CursorShape::kUnderline : CursorShape::kBlock;
}

ScreenImage ScreenFromVideo(const VideoMemory& video) {
  ScreenImage image;
  const auto& bytes = video.bytes();
  for (std::size_t i = 0; i < image.cells.size(); ++i) {
    // Each cell takes two bytes, the character first and its attribute after it.
    image.cells[i] = Cell{bytes[2 * i], bytes[2 * i + 1]};
  }
  const VideoMemory::Cursor& cursor = video.cursors[0];
  // A program may leave the cursor outside the page; clamping keeps later moves on the 80 x 25
  // grid.
  image.cursor.row = std::clamp(cursor.row, 0, ScreenImage::kRows - 1);
  image.cursor.column = std::clamp(cursor.column, 0, ScreenImage::kColumns - 1);
  image.cursor.visible = (cursor.start_line & 0x20) == 0;
  image.cursor.shape = ShapeFromScanLines(cursor.start_line, cursor.end_line);
  return image;
}

void AnsiRenderer::Forget() {
  sent_.reset();
  pen_.reset();
  position_.reset();
  visible_.reset();
  shape_.reset();
}

std::uint8_t AnsiRenderer::Shown(std::uint8_t attribute) const {
  // Without colour only the blink bit survives, so cells that differ just in colour compare equal
  // and cause no output.
  return mode_ == ColourMode::kColour ? attribute : static_cast<std::uint8_t>(attribute & kBlink);
}

void AnsiRenderer::SetPen(std::string& out, std::uint8_t attribute) {
  if (pen_ == attribute) return;
  std::string codes;
  const auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    AppendNumber(codes, code);
  };
  const bool blink = (attribute & kBlink) != 0;
  // With an unknown pen, code 0 first clears whatever the terminal had: 0x07 becomes 0;37;40.
  if (!pen_) {
    add(0);
    if (mode_ == ColourMode::kColour) {
      add(Foreground(attribute));
      add(Background(attribute));
    }
    if (blink) add(5);
  } else {
    // A known pen needs only the differences: 0x07 to 0x87 sends just 5. At least one code
    // results, since attributes have passed through Shown; an empty list would act as a reset.
    if (mode_ == ColourMode::kColour) {
      if (Foreground(*pen_) != Foreground(attribute)) add(Foreground(attribute));
      if (Background(*pen_) != Background(attribute)) add(Background(attribute));
    }
    if (((*pen_ & kBlink) != 0) != blink) add(blink ? 5 : 25);
  }
  out += "\x1b[";
  out += codes;
  out += 'm';
  pen_ = attribute;
}

void AnsiRenderer::MoveTo(std::string& out, Position to) {
  if (position_ == to) return;
  if (position_ && position_->row == to.row && position_->column < to.column) {
    const int gap = to.column - position_->column;
    // The cells in between are unchanged; writing them again is shorter than a move when they
    // are few and need no colour change.
    std::string text;
    // At most three cells are tried, and each must already have the current pen, because a colour
    // change would cost more than the move saves.
    bool same_pen = sent_.has_value() && gap <= 3;
    for (int column = position_->column; same_pen && column < to.column; ++column) {
      const Cell& cell =
          (*sent_)[static_cast<std::size_t>(to.row * ScreenImage::kColumns + column)];
      same_pen = pen_ == cell.attribute;
      cp437::AppendUtf8(text, cp437::ToUnicode(cell.character));
    }
    // Four bytes is the length of a move such as "\x1b[3C", so three ASCII cells are rewritten,
    // while three box-drawing characters of three bytes each are not.
    if (same_pen && text.size() <= 4) {
      out += text;
    } else {
      out += "\x1b[";
      if (gap > 1) AppendNumber(out, gap);
      out += 'C';
    }
  } else {
    out += "\x1b[";
    // Terminal coordinates start at 1 and a missing one means 1: row 0, column 0 gives "\x1b[H",
    // row 2, column 0 "\x1b[3H", and row 0, column 4 "\x1b[1;5H".
    if (to.row > 0 || to.column > 0) AppendNumber(out, to.row + 1);
    if (to.column > 0) {
      out += ';';
      AppendNumber(out, to.column + 1);
    }
    out += 'H';
  }
  position_ = to;
}

std::string AnsiRenderer::Render(const ScreenImage& wanted) {
  std::string out;
  std::array<Cell, ScreenImage::kRows * ScreenImage::kColumns> shown{};
  for (int row = 0; row < ScreenImage::kRows; ++row) {
    for (int column = 0; column < ScreenImage::kColumns; ++column) {
      const auto index = static_cast<std::size_t>(row * ScreenImage::kColumns + column);
      const Cell cell{wanted.cells[index].character, Shown(wanted.cells[index].attribute)};
      shown[index] = cell;
      if (sent_ && (*sent_)[index] == cell) continue;
      MoveTo(out, Position{row, column});
      SetPen(out, cell.attribute);
      cp437::AppendUtf8(out, cp437::ToUnicode(cell.character));
      // After the last column a terminal waits to wrap; only an explicit move is sure then.
      if (column + 1 < ScreenImage::kColumns) {
        position_ = Position{row, column + 1};
      } else {
        position_.reset();
      }
    }
  }
  // Replaced only after the loop, which compares against the previous screen.
  sent_ = shown;

  const ScreenCursor& cursor = wanted.cursor;
  // A hidden cursor is not moved; position_ stays where the last write left it, and the next
  // Render continues from there.
  if (cursor.visible) MoveTo(out, Position{cursor.row, cursor.column});
  if (visible_ != cursor.visible) out += cursor.visible ? "\x1b[?25h" : "\x1b[?25l";
  visible_ = cursor.visible;
  if (shape_ != cursor.shape)
    out += cursor.shape == CursorShape::kUnderline ? "\x1b[4 q" : "\x1b[2 q";
  shape_ = cursor.shape;
  return out;
}

}  // namespace orb::platform
