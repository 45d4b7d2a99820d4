// Cells in, bytes out: what a terminal needs to be told to show the text screen.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/video_memory.h"
#include "text/cp437.h"

namespace orb::text {

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { kUnderline, kBlock };

struct ScreenCursor {
  int row = 0;  // 0-based
  int column = 0;
  bool visible = true;
  CursorShape shape = CursorShape::kUnderline;
  friend bool operator==(const ScreenCursor&, const ScreenCursor&) = default;
};

// The 80 x 25 cells and the cursor, as the adapter would show them.
struct ScreenImage {
  static constexpr int kRows = host::VideoMemory::kRows;
  static constexpr int kColumns = host::VideoMemory::kColumns;

  std::array<Cell, kRows * kColumns> cells{};
  ScreenCursor cursor;

  // 0-based row and column.
  Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row * kColumns + column)]; }
  const Cell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row * kColumns + column)];
  }
  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;
};

// The shape that the cursor's scan lines give: a cursor of one or two lines is an underline (the
// editor's overwrite shape), a taller one a block (its insert shape).
CursorShape ShapeFromScanLines(std::uint8_t start_line, std::uint8_t end_line);

// Page 0 of the video memory and its cursor; bit 5 of the start line hides the cursor.
ScreenImage ScreenFromVideo(const host::VideoMemory& video);

enum class ColourMode { kColour, kNoColour };

// The colours a terminal has for text: the 16 of the SGR codes 30-37 and 90-97, or only the 8
// of 30-37, where a bright colour is shown as bold in its base colour.
enum class Palette { k16, k8 };

// Keeps what the terminal was last told and answers each wanted screen with the bytes that change
// it: only changed cells, moves only where the cursor is not already, colour codes only where
// they change, the cursor placed and shaped at the end. The screen sits at the terminal's top
// left; the renderer never relies on line wrap.
//
// A terminal smaller than the screen shows the part of it that fits, and nothing is written
// past its last column or row, so it never wraps or scrolls: the leftmost columns, and the
// rows down to the lowest one in use (the last row with text, or the cursor's row), or the
// top rows when everything in use fits. A larger terminal shows the screen in its top left
// corner and is never written outside it.
class AnsiRenderer {
 public:
  explicit AnsiRenderer(ColourMode mode = ColourMode::kColour,
                        cp437::Charset charset = cp437::Charset::kUtf8,
                        Palette palette = Palette::k16)
      : mode_(mode), charset_(charset), palette_(palette) {}

  std::string Render(const ScreenImage& wanted);

  // The terminal's state is unknown from now on; the next Render draws everything.
  void Forget();

  // The terminal's size; until it is told, the terminal is taken to be as large as the screen.
  // A new size forgets what was drawn.
  void SetSize(int columns, int rows);

  // The part of the screen the last Render showed: its first row (0-based) and how many rows
  // and columns from there and from column 0.
  int top() const { return top_; }
  int shown_rows() const { return std::min(rows_, ScreenImage::kRows); }
  int shown_columns() const { return std::min(columns_, ScreenImage::kColumns); }
  int terminal_rows() const { return rows_; }

 private:
  struct Position {
    int row = 0;
    int column = 0;
    friend bool operator==(const Position&, const Position&) = default;
  };

  std::uint8_t Shown(std::uint8_t attribute) const;
  void SetPen(std::string& out, std::uint8_t attribute);
  void MoveTo(std::string& out, Position to);

  int Foreground(std::uint8_t attribute) const;
  bool Bold(std::uint8_t attribute) const;
  // The first row to show so that the lowest row in use is on the terminal.
  int TopFor(const ScreenImage& wanted) const;

  ColourMode mode_;
  cp437::Charset charset_;
  Palette palette_;
  int columns_ = ScreenImage::kColumns;
  int rows_ = ScreenImage::kRows;
  int top_ = 0;
  // Cells as sent, with the attribute reduced to what the mode shows.
  std::optional<std::array<Cell, ScreenImage::kRows * ScreenImage::kColumns>> sent_;
  std::optional<std::uint8_t> pen_;
  std::optional<Position> position_;
  std::optional<bool> visible_;
  std::optional<CursorShape> shape_;
};

}  // namespace orb::text
