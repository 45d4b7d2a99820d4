/*
 * Turns screen rows into UTF-8 lines and hands them to a sink once they are final. The entry
 * points differ in how many rows they ask for; WriteRowsUpTo skips those that written_ already
 * counts. A scroll lowers written_ by the rows that leave, and after Finish nothing more is
 * written.
 */
#include "text/transcript.h"

#include <algorithm>

#include "text/cp437.h"

namespace orb::text {

namespace {

// Code 0 shows as a blank, as on the adapter.
bool IsBlank(std::uint8_t character) {
  return character == ' ' || character == 0;
}

int LastNonBlankColumn(const host::VideoMemory& video, int row) {
  for (int column = host::VideoMemory::kColumns; column >= 1; --column) {
    if (!IsBlank(video.Char(row, column))) return column;
  }
  return 0;
}

}  // namespace

std::string TranscriptRow(const host::VideoMemory& video, int row) {
  std::string text;
  const int last = LastNonBlankColumn(video, row);
  for (int column = 1; column <= last; ++column) {
    cp437::AppendUtf8(text, cp437::ToUnicode(video.Char(row, column)));
  }
  return text;
}

int UsedRows(const host::VideoMemory& video) {
  int last_text = 0;
  for (int row = host::VideoMemory::kRows; row >= 1; --row) {
    if (LastNonBlankColumn(video, row) > 0) {
      last_text = row;
      break;
    }
  }
  const host::VideoMemory::Cursor& cursor = video.cursors[0];
  const int cursor_row = std::clamp(cursor.row + 1, 1, host::VideoMemory::kRows);
  // The cursor counts from 0: at row 4, column 0, cursor_row is 5 and 4 rows count; at column 1
  // all 5 do.
  const int cursor_rows = cursor.column == 0 ? cursor_row - 1 : cursor_row;
  return std::max(last_text, cursor_rows);
}

void Transcript::WriteRowsUpTo(const host::VideoMemory& video, int last) {
  std::string text;
  for (int row = written_ + 1; row <= last; ++row) {
    text += TranscriptRow(video, row);
    text += line_end_;
  }
  // A smaller `last` must not lower the count, or rows already written would go out again.
  written_ = std::max(written_, last);
  if (!text.empty()) sink_(text);
}

void Transcript::RowsDone(const host::VideoMemory& video, int rows) {
  if (finished_) return;
  WriteRowsUpTo(video, std::clamp(rows, 0, host::VideoMemory::kRows));
}

void Transcript::RowsLeaving(const host::VideoMemory& video, int rows) {
  if (finished_) return;
  // Rows that scroll away are final, blank ones too. A clear takes only what was written, as
  // the end does.
  if (rows >= host::VideoMemory::kRows) {
    WriteRowsUpTo(video, UsedRows(video));
    written_ = 0;
    return;
  }
  WriteRowsUpTo(video, std::max(rows, 0));
  // Stays at zero or above, since the call before left written_ at `rows` or more: with 5 written
  // and 2 leaving, 3 remain.
  written_ -= std::max(rows, 0);
}

void Transcript::Finish(const host::VideoMemory& video) {
  if (finished_) return;
  finished_ = true;
  WriteRowsUpTo(video, UsedRows(video));
}

}  // namespace orb::text
