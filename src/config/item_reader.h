// The item reader: one comma- or line-separated value at a time from a source of bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "config/byte_source.h"
#include "config/config.h"
#include "dos/traps.h"

namespace orb::config {

// No value grows beyond this many bytes, whatever the file holds; the rest of an overlong value
// is read and dropped, so a huge or binary file is read in bounded memory.
inline constexpr std::size_t ITEM_TEXT_MAX = 32767;

// Bytes of a source with a little look-ahead. A Ctrl-Z byte counts as the end of the file. The
// source is read in pieces of up to 4096 bytes, each only when a byte is needed and none is left.
class ItemSource {
 public:
  static constexpr int kEnd = -1;

  explicit ItemSource(ByteSource& bytes) : bytes_(bytes) {}

  int Next();
  int Peek();
  // Any number of bytes (or the end) may be put back; they come again last first.
  void PutBack(int byte);

 private:
  ByteSource& bytes_;
  std::array<char, 4096> buffer_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  std::vector<int> put_back_;  // a stack: the last byte put back comes first
};

// Reads one value; raises "Input past end of file" when no characters are left.
std::string ReadItem(ItemSource& source, dos::TrapDispatcher& traps);

// The five settings, read with ReadItem in file order; nothing after the fifth item is read.
Config ReadConfigItems(ItemSource& source, dos::TrapDispatcher& traps);

}  // namespace orb::config
