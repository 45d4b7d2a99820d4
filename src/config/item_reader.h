// The item reader: one comma- or line-separated value at a time from an open file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "dos/dos_files.h"

namespace orb {

// No value grows beyond this many bytes, whatever the file holds; the rest of an overlong value
// is read and dropped, so a huge or binary file is read in bounded memory.
inline constexpr std::size_t ITEM_TEXT_MAX = 32767;

// Bytes of an open file with a little look-ahead. A Ctrl-Z byte counts as the end of the file.
class ItemSource {
 public:
  static constexpr int kEnd = -1;

  ItemSource(DosFiles& files, platform::FileHandle file) : files_(files), file_(file) {}

  int Next();
  int Peek();
  // Any number of bytes (or the end) may be put back; they come again last first.
  void PutBack(int byte);

 private:
  DosFiles& files_;
  platform::FileHandle file_;
  std::array<char, 4096> buffer_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  std::vector<int> put_back_;  // a stack: the last byte put back comes first
};

// Reads one value; raises "Input past end of file" when no characters are left.
std::string ReadItem(ItemSource& source, TrapDispatcher& traps);

}  // namespace orb
