// The LZW of ARC's crunching (method 8, codes of 9 to 12 bits over the packed runs) and of
// squashing (method 9, 9 to 13 bits over the file itself), as Unix compress writes it: codes
// packed from the lowest bit up, in groups of eight codes that are closed (padded) whenever the
// code width grows or the table is cleared, code 256 clearing the table once it is full and the
// compression has fallen off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orb::archivers {

constexpr int kCrunchBits = 12;
constexpr int kSquashBits = 13;

// Codes bytes one at a time; the coded bytes go to `out`, or are only counted when `out` is
// null.
class LzwEncoder {
 public:
  LzwEncoder(int max_bits, std::string* out);
  void Put(unsigned char c);
  // Writes the last code and closes the last group.
  void Finish();
  std::uint64_t size() const { return size_; }

 private:
  void Output(unsigned code);
  void Emit(const unsigned char* bytes, std::size_t count);
  void StartTable();
  void ClearIfWorse();
  bool Find(unsigned prefix, unsigned char c, std::size_t& slot) const;

  int max_bits_;
  unsigned max_max_code_;
  std::string* out_;
  std::uint64_t size_ = 0;
  // The table: a key (prefix code and byte, plus one, 0 for an empty slot) and its code.
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint16_t> codes_;
  unsigned free_code_ = 0;
  int bits_ = 9;
  unsigned max_code_ = 0;
  bool clear_pending_ = false;
  std::optional<unsigned> current_;
  // The group of eight codes being filled, and how many bits of it are.
  unsigned char group_[kSquashBits] = {};
  std::size_t group_bits_ = 0;
  // When to look at the compression ratio next, and the best ratio seen since the last clear.
  std::uint64_t bytes_in_ = 0;
  std::uint64_t checkpoint_ = 0;
  std::uint64_t best_ratio_ = 0;
};

// The coded bytes of `input`, whole.
std::string LzwEncode(std::string_view input, int max_bits);

// Decodes codes of at most `max_bits` that `data` reads (up to a count of bytes into a buffer,
// as StretchReader does), giving each byte to `put`, which returns false to stop; false when the
// codes are damaged or `put` stopped.
template <class Input, class Put>
bool LzwDecode(Input& data, int max_bits, Put&& put);

// The decoded bytes; nothing when they are damaged or would be more than `limit` bytes.
std::optional<std::string> LzwDecode(std::string_view data, int max_bits, std::size_t limit);

}  // namespace orb::archivers

#include "archivers/arc_lzw_decode.h"
