/*
 * Turns the text screen into terminal escape sequences by difference. ScreenFromVideo takes a
 * snapshot of the video memory, and Render compares it with the cells last sent; for each changed
 * cell it calls MoveTo, then SetPen, then appends the encoded character. The optionals sent_,
 * pen_, position_, visible_ and shape_ mirror the terminal's state, and an empty one means
 * unknown, which forces the full sequence. They are updated as the bytes are built, so the
 * returned strings must reach the terminal complete and in order.
 */
#include "text/ansi_renderer.h"

#include <algorithm>

#include "text/cp437.h"

namespace orb::text {

namespace {

constexpr std::uint8_t kBlink = 0x80;

// CGA numbers colours blue-green-red from bit 0, ANSI red-green-blue: bits 0 and 2 swap.
constexpr int kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Background(std::uint8_t attribute) {
  // Bits 4-6 alone are the background, since bit 7 is blink: 0x9F gives CGA 1, ANSI 4, code 44.
  return 40 + kAnsiOfCga[(attribute >> 4) & 7];
}

// Code 0 shows as a blank, as on the adapter.
bool IsBlankCharacter(std::uint8_t character) {
  return character == ' ' || character == 0;
}

void AppendNumber(std::string& out, int number) {
  out += std::to_string(number);
}

}  // namespace

CursorShape ShapeFromScanLines(std::uint8_t start_line, std::uint8_t end_line) {
  const int start = start_line & 0x1F;
  return end_line - start <= 1 ? CursorShape::kUnderline : CursorShape::kBlock;
}

ScreenImage ScreenFromVideo(const host::VideoMemory& video) {
  ScreenImage image;
  const auto& bytes = video.bytes();
  for (std::size_t i = 0; i < image.cells.size(); ++i) {
    image.cells[i] = Cell{bytes[2 * i], bytes[2 * i + 1]};
  }
  const host::VideoMemory::Cursor& cursor = video.cursors[0];
  // The cursor in video memory may lie off the screen; clamping keeps later row and column
  // arithmetic within the cells.
  image.cursor.row = std::clamp(cursor.row, 0, ScreenImage::kRows - 1);
  image.cursor.column = std::clamp(cursor.column, 0, ScreenImage::kColumns - 1);
  image.cursor.visible = (cursor.start_line & 0x20) == 0;
  image.cursor.shape = ShapeFromScanLines(cursor.start_line, cursor.end_line);
  return image;
}

int AnsiRenderer::Foreground(std::uint8_t attribute) const {
  const int cga = attribute & 0x0F;
  const bool bright = (cga & 8) != 0 && palette_ == Palette::k16;
  // Attribute 0x0C gives 91 with 16 colours; with 8 it gives 31, and Bold supplies the brightness.
  return (bright ? 90 : 30) + kAnsiOfCga[cga & 7];
}

bool AnsiRenderer::Bold(std::uint8_t attribute) const {
  return palette_ == Palette::k8 && (attribute & 0x08) != 0;
}

int AnsiRenderer::TopFor(const ScreenImage& wanted) const {
  // Counts rows in use, starting with the cursor's; the scan from the bottom stops there because
  // higher rows cannot raise it. With the cursor on row 20, nothing below it and 10 terminal rows,
  // used is 21 and the top row is 11.
  int used = wanted.cursor.visible ? wanted.cursor.row + 1 : 0;
  for (int row = ScreenImage::kRows - 1; row >= used; --row) {
    const auto begin = wanted.cells.begin() + row * ScreenImage::kColumns;
    if (!std::all_of(begin, begin + ScreenImage::kColumns,
                     [](const Cell& cell) { return IsBlankCharacter(cell.character); })) {
      used = row + 1;
      break;
    }
  }
  return std::max(0, used - shown_rows());
}

void AnsiRenderer::SetSize(int columns, int rows) {
  // At least one column and row, so that the clamp bounds in Render never cross.
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  Forget();
}

void AnsiRenderer::Forget() {
  sent_.reset();
  pen_.reset();
  position_.reset();
  visible_.reset();
  shape_.reset();
}

std::uint8_t AnsiRenderer::Shown(std::uint8_t attribute) const {
  // Without colour only blink survives, so cells that differ just in colour compare equal and are
  // not sent again.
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
  const bool bold = mode_ == ColourMode::kColour && Bold(attribute);
  if (!pen_) {
    // From an unknown pen, code 0 switches everything off first, so only what is wanted has to be
    // added.
    add(0);
    if (mode_ == ColourMode::kColour) {
      add(Foreground(attribute));
      add(Background(attribute));
    }
    if (bold) add(1);
    if (blink) add(5);
  } else {
    // Attributes that differ after Shown always yield at least one code here; an empty list would
    // be a full reset. From 0x07 to 0x1F with 16 colours the codes are 97;44.
    if (mode_ == ColourMode::kColour) {
      if (Foreground(*pen_) != Foreground(attribute)) add(Foreground(attribute));
      if (Background(*pen_) != Background(attribute)) add(Background(attribute));
      if (Bold(*pen_) != bold) add(bold ? 1 : 22);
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
    // Needs the cells last sent, so nothing is rewritten while they are unknown.
    bool same_pen = sent_.has_value() && gap <= 3;
    for (int column = position_->column; same_pen && column < to.column; ++column) {
      const Cell& cell =
          (*sent_)[static_cast<std::size_t>(to.row * ScreenImage::kColumns + column)];
      same_pen = pen_ == cell.attribute;
      cp437::AppendIn(text, cell.character, charset_);
    }
    // Four bytes is the length of a move such as ESC[3C. Two line-drawing characters in UTF-8 take
    // six, so the move wins.
    if (same_pen && text.size() <= 4) {
      out += text;
    } else {
      out += "\x1b[";
      if (gap > 1) AppendNumber(out, gap);
      out += 'C';
    }
  } else {
    out += "\x1b[";
    // Omitted numbers count as 1: the home position is ESC[H, and row 5, column 0 is ESC[6H.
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
  const int rows = shown_rows();
  const int columns = shown_columns();
  // When the rows shown move, the cells that differ are sent all the same: no scroll.
  const int top = TopFor(wanted);
  top_ = top;
  std::array<Cell, ScreenImage::kRows * ScreenImage::kColumns> shown{};
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto index = static_cast<std::size_t>(row * ScreenImage::kColumns + column);
      const Cell& from = wanted.at(row + top, column);
      const Cell cell{from.character, Shown(from.attribute)};
      shown[index] = cell;
      if (sent_ && (*sent_)[index] == cell) continue;
      MoveTo(out, Position{row, column});
      SetPen(out, cell.attribute);
      cp437::AppendIn(out, cell.character, charset_);
      // After the last column a terminal waits to wrap; only an explicit move is sure then.
      if (column + 1 < columns) {
        position_ = Position{row, column + 1};
      } else {
        position_.reset();
      }
    }
  }
  // Stored before the cursor is placed, because MoveTo may rewrite cells from sent_ and must find
  // the new ones there.
  sent_ = shown;

  const ScreenCursor& cursor = wanted.cursor;
  if (cursor.visible) {
    // On a small terminal the cursor may fall outside the part shown, even above it when text lies
    // far below; it then goes to the nearest edge.
    MoveTo(out, Position{std::clamp(cursor.row - top, 0, rows - 1),
                         std::min(cursor.column, columns - 1)});
  }
  if (visible_ != cursor.visible) out += cursor.visible ? "\x1b[?25h" : "\x1b[?25l";
  visible_ = cursor.visible;
  if (shape_ != cursor.shape)
    out += cursor.shape == CursorShape::kUnderline ? "\x1b[4 q" : "\x1b[2 q";
  shape_ = cursor.shape;
  return out;
}

}  // namespace orb::text
