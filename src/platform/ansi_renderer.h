// Cells in, bytes out: what a terminal needs to be told to show the text screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/video_memory.h"

namespace orb::platform {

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
  static constexpr int kRows = VideoMemory::kRows;
  static constexpr int kColumns = VideoMemory::kColumns;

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
ScreenImage ScreenFromVideo(const VideoMemory& video);

enum class ColourMode { kColour, kNoColour };

// Keeps what the terminal was last told and answers each wanted screen with the bytes that change
// it: only changed cells, moves only where the cursor is not already, colour codes only where
// they change, the cursor placed and shaped at the end. The screen sits at the terminal's top
// left; the renderer never relies on line wrap.
class AnsiRenderer {
 public:
  explicit AnsiRenderer(ColourMode mode = ColourMode::kColour) : mode_(mode) {}

  std::string Render(const ScreenImage& wanted);

  // The terminal's state is unknown from now on; the next Render draws everything.
  void Forget();

  ColourMode mode() const { return mode_; }

 private:
  struct Position {
    int row = 0;
    int column = 0;
    friend bool operator==(const Position&, const Position&) = default;
  };

  std::uint8_t Shown(std::uint8_t attribute) const;
  void SetPen(std::string& out, std::uint8_t attribute);
  void MoveTo(std::string& out, Position to);

  ColourMode mode_;
  // Cells as sent, with the attribute reduced to what the mode shows.
  std::optional<std::array<Cell, ScreenImage::kRows * ScreenImage::kColumns>> sent_;
  std::optional<std::uint8_t> pen_;
  std::optional<Position> position_;
  std::optional<bool> visible_;
  std::optional<CursorShape> shape_;
};

}  // namespace orb::platform
