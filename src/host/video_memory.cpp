#include "host/video_memory.h"

namespace orb::host {

VideoMemory::VideoMemory() {
  for (std::size_t i = 0; i < bytes_.size(); i += 2) {
    bytes_[i] = ' ';
    bytes_[i + 1] = 0x07;
  }
}

// Rows and columns count from 1, pages from 0, and callers must keep them in range. Row 2, column
// 3 of page 1 is 4096 + (80 + 2) * 2 = 4260.
std::size_t VideoMemory::Offset(int row, int column, int page) {
  return static_cast<std::size_t>(page * kPageSize + ((row - 1) * kColumns + (column - 1)) * 2);
}

std::uint8_t VideoMemory::Char(int row, int column, int page) const {
  return bytes_[Offset(row, column, page)];
}

std::uint8_t VideoMemory::Attr(int row, int column, int page) const {
  return bytes_[Offset(row, column, page) + 1];
}

void VideoMemory::SetCell(int row, int column, std::uint8_t character, std::uint8_t attribute,
                          int page) {
  const std::size_t at = Offset(row, column, page);
  bytes_[at] = character;
  bytes_[at + 1] = attribute;
}

}  // namespace orb::host
