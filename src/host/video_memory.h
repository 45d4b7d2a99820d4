// Text-mode video memory and the BIOS values that describe it. The console and direct video
// writes land here alike; a display shows page 0 from it.
#pragma once

#include <array>
#include <cstdint>

namespace orb::host {

class VideoMemory {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kPageSize = 4096;  // bytes of one page in the 80 x 25 mode
  static constexpr int kPages = 8;
  static constexpr std::uint16_t kColourPort = 0x3D4;
  static constexpr std::uint16_t kMonochromePort = 0x3B4;

  struct Cursor {
    int row = 0;  // 0-based, as the BIOS keeps it
    int column = 0;
    std::uint8_t start_line = 6;  // bit 5 set hides the cursor
    std::uint8_t end_line = 7;
  };

  VideoMemory();

  // The colour adapter's memory: page n at n x kPageSize, character then attribute per cell.
  std::array<std::uint8_t, kPageSize * kPages>& bytes() { return bytes_; }
  const std::array<std::uint8_t, kPageSize * kPages>& bytes() const { return bytes_; }

  // Cells of a page by 1-based row and column.
  std::uint8_t Char(int row, int column, int page = 0) const;
  std::uint8_t Attr(int row, int column, int page = 0) const;
  void SetCell(int row, int column, std::uint8_t character, std::uint8_t attribute, int page = 0);

  // BIOS data area.
  std::uint8_t video_mode = 3;
  std::uint16_t columns = kColumns;
  std::uint16_t page_size = kPageSize;
  std::uint16_t crtc_base_port = kColourPort;
  std::uint8_t active_page = 0;
  std::uint8_t char_height = 8;  // scan lines of a character cell, as on a CGA
  std::array<Cursor, kPages> cursors{};

 private:
  static std::size_t Offset(int row, int column, int page);
  std::array<std::uint8_t, kPageSize * kPages> bytes_{};
};

}  // namespace orb::host
