// The console as DOS programs had it: a cursor, current colours, printing with line ends and
// scrolling at the last row, the bell. It writes into page 0 of the video memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host.h"
#include "host/video_memory.h"

namespace orb::text {

class Console {
 public:
  Console(host::VideoMemory& video, host::Display& display) : video_(video), display_(display) {}

  // Foreground 0-15, 16-31 blinking; background 0-7.
  void Color(int foreground, int background);
  std::uint8_t attribute() const;

  // 1-based row and column; a position off the screen goes to the nearest cell on it.
  void Locate(int row, int column);
  int row() const;
  int column() const;

  // The text at the cursor, then a line end.
  void Print(std::string_view text);
  // The text at the cursor; the cursor stays right behind it.
  void PrintText(std::string_view text);
  void LineEnd();
  void Beep();
  // Every cell blank in the current colours; the cursor goes to row 1, column 1.
  void Clear();
  // A program's own output as a terminal shows it: CR, LF (to the next line's start), BS, TAB
  // and BEL act.
  void WriteTty(std::string_view bytes);
  void Flush() { display_.Flush(video_); }
  // The rows above the cursor are final: a transcript writes them now.
  void RowsAboveDone() { display_.RowsDone(video_, cursor().row); }

  host::VideoMemory& video() { return video_; }
  host::Display& display() { return display_; }

 private:
  void Put(std::uint8_t character);
  void NextRow();
  host::VideoMemory::Cursor& cursor() { return video_.cursors[0]; }
  const host::VideoMemory::Cursor& cursor() const { return video_.cursors[0]; }

  host::VideoMemory& video_;
  host::Display& display_;
  int foreground_ = 7;
  int background_ = 0;
  // Writing the last column leaves the cursor there; the next character wraps first.
  bool wrap_pending_ = false;
};

}  // namespace orb::text
