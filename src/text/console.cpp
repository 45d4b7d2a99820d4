/*
 * Prints into video memory through one cursor, which is kept 0-based in the memory itself and is
 * 1-based to callers. Printed characters pass through Put, and NextRow moves down or scrolls. Both
 * share wrap_pending_, which delays the wrap after the last column until another character comes.
 * The display is told about rows before they are scrolled away or cleared.
 */
#include "text/console.h"

#include <algorithm>

namespace orb::text {

void Console::Color(int foreground, int background) {
  foreground_ = foreground & 31;
  background_ = background & 7;
}

std::uint8_t Console::attribute() const {
  // Foreground bit 4 becomes blink in bit 7: colours 30 on 1 give 0x80 | 0x10 | 0x0E = 0x9E.
  return static_cast<std::uint8_t>(((foreground_ & 16) << 3) | (background_ << 4) |
                                   (foreground_ & 15));
}

void Console::Locate(int row, int column) {
  // A position off the screen would write outside the video memory; the nearest cell is used.
  cursor().row = std::clamp(row, 1, host::VideoMemory::kRows) - 1;
  cursor().column = std::clamp(column, 1, host::VideoMemory::kColumns) - 1;
  wrap_pending_ = false;
}

int Console::row() const {
  return cursor().row + 1;
}
int Console::column() const {
  return cursor().column + 1;
}

void Console::NextRow() {
  cursor().column = 0;
  wrap_pending_ = false;
  if (cursor().row < host::VideoMemory::kRows - 1) {
    ++cursor().row;
    return;
  }
  // Must come before the copy, which overwrites the top row.
  display_.RowsLeaving(video_, 1);
  auto& bytes = video_.bytes();
  constexpr int kRowBytes = host::VideoMemory::kColumns * 2;
  std::copy(bytes.begin() + kRowBytes, bytes.begin() + kRowBytes * host::VideoMemory::kRows,
            bytes.begin());
  for (int column = 1; column <= host::VideoMemory::kColumns; ++column) {
    video_.SetCell(host::VideoMemory::kRows, column, ' ', attribute());
  }
}

void Console::Put(std::uint8_t character) {
  // The delayed wrap lets a text of exactly 80 characters from column 1 be followed by a line end
  // without leaving an empty row.
  if (wrap_pending_) NextRow();
  video_.SetCell(row(), column(), character, attribute());
  if (cursor().column < host::VideoMemory::kColumns - 1) {
    ++cursor().column;
  } else {
    wrap_pending_ = true;
  }
}

void Console::PrintText(std::string_view text) {
  for (const char c : text) Put(static_cast<std::uint8_t>(c));
}

void Console::LineEnd() {
  NextRow();
}

void Console::Print(std::string_view text) {
  PrintText(text);
  LineEnd();
}

void Console::Beep() {
  display_.Bell();
}

void Console::Clear() {
  display_.RowsLeaving(video_, host::VideoMemory::kRows);
  for (int r = 1; r <= host::VideoMemory::kRows; ++r) {
    for (int c = 1; c <= host::VideoMemory::kColumns; ++c) video_.SetCell(r, c, ' ', attribute());
  }
  Locate(1, 1);
}

void Console::WriteTty(std::string_view bytes) {
  for (const char byte : bytes) {
    switch (byte) {
      case '\r':
        cursor().column = 0;
        wrap_pending_ = false;
        break;
      case '\n':  // the host's programs end their lines with LF alone
        NextRow();
        break;
      case '\b':
        // With a wrap pending the cursor already stands on the last character written, so dropping
        // the wrap is the whole step back.
        if (cursor().column > 0 && !wrap_pending_) --cursor().column;
        wrap_pending_ = false;
        break;
      case '\a':
        Beep();
        break;
      case '\t':
        // Blanks run to the next multiple of 8, so column 5 gets three. The pending-wrap test
        // stops at the row's end, where column 79 would otherwise carry the tab onto the next row.
        do {
          Put(' ');
        } while (!wrap_pending_ && cursor().column % 8 != 0);
        // Not used
        break;
      default:
        Put(static_cast<std::uint8_t>(byte));
    }
  }
}

}  // namespace orb::text
