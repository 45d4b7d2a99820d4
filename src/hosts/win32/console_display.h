// The display for a console: page 0 written into the console's cells (the DOS attribute is the
// console's attribute: the same bits for the same colours), the rows that changed since the last
// time. The screen sits at the top left of the console window; a smaller window shows the rows
// down to the lowest one in use.
#pragma once

#include <array>
#include <optional>

#include "hosts/win32/win32_display.h"

namespace orb::win32 {

class ConsoleDisplay final : public hosts::HostDisplay {
 public:
  ConsoleDisplay(HANDLE output, text::ColourMode colour, ConsoleModes& modes);

  void Flush(const host::VideoMemory& video) override;
  void Redraw(const host::VideoMemory& video) override;
  // The console shows the scroll with the next flush.
  void RowsLeaving(const host::VideoMemory&, int) override {}
  void Bell() override;
  void Finish(const host::VideoMemory& video) override;

  // The console cell that shows a screen cell: its character in Unicode, its attribute reduced to
  // what the console shows (no blink; only grey on black without colour).
  static CHAR_INFO CellOf(std::uint8_t character, std::uint8_t attribute, text::ColourMode colour);

 private:
  using Cells = std::array<CHAR_INFO, host::VideoMemory::kRows * host::VideoMemory::kColumns>;

  // Where the screen goes: the window's top left, and how many rows and columns of it fit.
  void TakeWindow();
  // The first screen row shown, so that the lowest row in use is in the window.
  int TopFor(const host::VideoMemory& video) const;

  HANDLE output_;
  text::ColourMode colour_;
  ConsoleModes& modes_;
  bool finished_ = false;
  std::optional<Cells> sent_;  // what the console shows; nothing before the first full paint
  int sent_top_ = 0;
  SHORT left_ = 0;
  SHORT top_ = 0;
  int rows_ = host::VideoMemory::kRows;
  int columns_ = host::VideoMemory::kColumns;
};

}  // namespace orb::win32
