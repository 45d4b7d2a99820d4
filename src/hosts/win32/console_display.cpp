/*
 * Chooses the display for an output handle and paints the screen into a console's cells. Flush
 * builds the whole picture, compares it row by row with the last one in sent_ and writes the rows
 * that differ. An empty sent_ makes it measure the window and write every shown row, which is how
 * Redraw forces a full paint. Finish flushes a last time before it closes the display and restores
 * the modes.
 */
#include "hosts/win32/console_display.h"

#include <algorithm>

#include "hosts/shared/transcript_display.h"
#include "text/cp437.h"
#include "text/transcript.h"

namespace orb::win32 {

namespace {

constexpr std::uint8_t kBlink = 0x80;
constexpr std::uint8_t kHiddenCursor = 0x20;
constexpr WORD kPlainAttribute = 0x07;

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

}  // namespace orb::win32

// Each host says what its environment asks of the shared display.
namespace orb::hosts {

// The buffer holds one character and the terminator. For a longer value the call returns the size
// it would need, which is above 0 too, so the value's length does not matter.
text::ColourMode HostDisplay::ColourFromEnvironment() {
  wchar_t value[2] = {};
  // An empty value counts as not set.
  return GetEnvironmentVariableW(L"NO_COLOR", value, 2) > 0 ? text::ColourMode::kNoColour
                                                            : text::ColourMode::kColour;
}

}  // namespace orb::hosts

namespace orb::win32 {

std::unique_ptr<hosts::HostDisplay> MakeWin32Display(HANDLE output, text::ColourMode colour,
                                                     ConsoleModes& modes) {
  DWORD mode = 0;
  // NUL is a character device as well, but GetConsoleMode fails on it, so it gets the transcript.
  if (GetFileType(output) == FILE_TYPE_CHAR && GetConsoleMode(output, &mode) != 0) {
    return std::make_unique<ConsoleDisplay>(output, colour, modes);
  }
  // The lambda keeps `gone` between calls: after one failed write the rest of the transcript is
  // dropped.
  return std::make_unique<hosts::TranscriptDisplay>(
      [output, gone = false](std::string_view bytes) mutable { WriteOutput(output, bytes, gone); },
      [&modes] { modes.Restore(); }, "\r\n");
}

void WriteOutput(HANDLE output, std::string_view bytes, bool& gone) {
  while (!bytes.empty() && !gone) {
    DWORD written = 0;
    // At most 1 MiB goes out in a call, which also keeps the size within a DWORD; 3 MiB take at
    // least three rounds.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    // A write that succeeds with no bytes counts as a failure, or the loop would never end.
    if (WriteFile(output, bytes.data(), wanted, &written, nullptr) == 0 || written == 0) {
      gone = true;
    } else {
      bytes.remove_prefix(written);
    }
  }
}

CHAR_INFO ConsoleDisplay::CellOf(std::uint8_t character, std::uint8_t attribute,
                                 text::ColourMode colour) {
  CHAR_INFO cell{};
  // The symbols of every byte are in the Basic Multilingual Plane: one UTF-16 unit each.
  cell.Char.UnicodeChar = static_cast<WCHAR>(text::cp437::ToUnicode(character));
  // The console takes bit 7 as a bright background, not as blinking, so it is cleared: 0x9F
  // becomes 0x1F.
  cell.Attributes = colour == text::ColourMode::kColour
                        ? WORD{static_cast<std::uint8_t>(attribute & ~kBlink)}
                        : kPlainAttribute;
  return cell;
}

ConsoleDisplay::ConsoleDisplay(HANDLE output, text::ColourMode colour, ConsoleModes& modes)
    : output_(output), colour_(colour), modes_(modes) {}

void ConsoleDisplay::TakeWindow() {
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (GetConsoleScreenBufferInfo(output_, &information) == 0) return;
  left_ = information.srWindow.Left;
  top_ = information.srWindow.Top;
  // Bottom is inclusive, hence the + 1: window rows 10 to 19 give 10. The upper limit keeps row
  // indexes inside the cell array when the window is larger than the screen.
  rows_ = std::clamp(information.srWindow.Bottom - information.srWindow.Top + 1, 1,
                     host::VideoMemory::kRows);
  columns_ = std::clamp(information.srWindow.Right - information.srWindow.Left + 1, 1,
                        host::VideoMemory::kColumns);
}

// A visible cursor counts as use, even below the text. With 10 rows shown, text in 5 rows and the
// cursor in row 17 (from 0), 18 rows are in use and the top is 8, so rows 8 to 17 are shown.
int ConsoleDisplay::TopFor(const host::VideoMemory& video) const {
  const bool cursor_visible = (video.cursors[0].start_line & kHiddenCursor) == 0;
  const int used = std::max(text::UsedRows(video), cursor_visible ? video.cursors[0].row + 1 : 0);
  return std::clamp(used - rows_, 0, host::VideoMemory::kRows - rows_);
}

void ConsoleDisplay::Flush(const host::VideoMemory& video) {
  if (finished_) return;
  if (!sent_) TakeWindow();
  Cells wanted{};
  for (int row = 0; row < host::VideoMemory::kRows; ++row) {
    for (int column = 0; column < host::VideoMemory::kColumns; ++column) {
      wanted[static_cast<std::size_t>(row * host::VideoMemory::kColumns + column)] =
          CellOf(video.Char(row + 1, column + 1), video.Attr(row + 1, column + 1), colour_);
    }
  }
  const int top = TopFor(video);
  // The first time, and after a resize or a scroll of the window, every shown row is written:
  // a console that draws relative to its cursor (wine's in a terminal) needs the whole screen.
  const bool everything = !sent_ || top != sent_top_;
  for (int shown = 0; shown < rows_; ++shown) {
    const int row = top + shown;
    const auto begin = wanted.begin() + row * host::VideoMemory::kColumns;
    // Only the columns that fit are compared; a change further right causes no write.
    if (!everything && std::equal(begin, begin + columns_,
                                  sent_->begin() + row * host::VideoMemory::kColumns, SameCell)) {
      continue;
    }
    // The region is one row high and columns_ wide, so the call copies just that part of the
    // array.
    SMALL_RECT region{left_, static_cast<SHORT>(top_ + shown),
                      static_cast<SHORT>(left_ + columns_ - 1), static_cast<SHORT>(top_ + shown)};
    WriteConsoleOutputW(output_, wanted.data(),
                        COORD{host::VideoMemory::kColumns, host::VideoMemory::kRows},
                        COORD{0, static_cast<SHORT>(row)}, &region);
  }
  // Rows outside the window are stored though not written; this holds because a changed top
  // repaints every shown row.
  sent_ = wanted;
  sent_top_ = top;
  const host::VideoMemory::Cursor& cursor = video.cursors[0];
  CONSOLE_CURSOR_INFO shape{};
  shape.bVisible = (cursor.start_line & kHiddenCursor) == 0 && cursor.row >= top &&
                   cursor.row < top + rows_ && cursor.column < columns_;
  // One or two scan lines are an underline (overwrite), a taller cursor a block (insert).
  shape.dwSize =
      cursor.end_line >= cursor.start_line && cursor.end_line - cursor.start_line >= 2 ? 100 : 15;
  // Placing the cursor outside the window would make the console scroll to it, so a cursor that is
  // not shown is not moved.
  if (shape.bVisible) {
    SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(left_ + cursor.column),
                                            static_cast<SHORT>(top_ + cursor.row - top)});
  }
  SetConsoleCursorInfo(output_, &shape);
}

void ConsoleDisplay::Redraw(const host::VideoMemory& video) {
  if (finished_ || !sent_) return;
  sent_.reset();
  Flush(video);
}

void ConsoleDisplay::Bell() {
  if (finished_) return;
  DWORD written = 0;
  WriteConsoleW(output_, L"\a", 1, &written, nullptr);
}

void ConsoleDisplay::Finish(const host::VideoMemory& video) {
  if (finished_) return;
  // Must come before finished_ is set, since Flush does nothing afterwards; it also brings
  // sent_top_ up to date for the rows computed below.
  Flush(video);
  finished_ = true;
  modes_.Restore();
  // The command interpreter goes on below the last row with text, or at the console cursor's
  // row.
  const int next_row = std::min(text::UsedRows(video) - sent_top_, rows_ - 1);
  SetConsoleCursorPosition(output_, COORD{left_, static_cast<SHORT>(top_ + std::max(next_row, 0))});
  // With 10 rows shown from the top and 4 used, the cursor goes to row 4, the first free one. With
  // all 10 used it stops at row 9, and the line break moves on from there.
  if (text::UsedRows(video) - sent_top_ >= rows_) {
    DWORD written = 0;
    WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
  }
}

}  // namespace orb::win32
