// The LZW of ARC's crunching (method 8, codes of 9 to 12 bits over the packed runs) and of
// squashing (method 9, 9 to 13 bits over the file itself), as Unix compress writes it: codes
// packed from the lowest bit up, in groups of eight codes that are closed (padded) whenever the
// code width grows or the table is cleared, code 256 clearing the table once it is full and the
// compression has fallen off (LzwClearRule).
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

// When a full table is cleared: every `check_codes` codes after it filled, the bytes coded per
// bit over those codes are set against the best such stretch since it filled, and a stretch more
// than `tolerance_percent` below the best clears it. compress looks at the ratio of the whole
// file instead, which reacts late to a list whose names change from one zone to the next.
struct LzwClearRule {
  unsigned check_codes;
  unsigned tolerance_percent;
};

// Chosen by measuring nodelists of 200 KB to 6 MB of two shapes against fixed stretches of 1,000
// to 50,000 codes and tolerances of 2 to 10 %: crunching's one rule came out smallest or near it
// on each; squashing's wider table wants short stretches on small lists and long ones on large
// lists, so a squashed entry is measured with both and takes the smaller.
constexpr LzwClearRule kCrunchClearRule{1000, 5};
constexpr LzwClearRule kSquashClearRules[] = {{1000, 5}, {5000, 10}};

// Codes bytes one at a time; the coded bytes go to `out`, or are only counted when `out` is
// null.
class LzwEncoder {
 public:
  LzwEncoder(int max_bits, std::string* out, LzwClearRule rule = kCrunchClearRule);
  void Put(unsigned char c);
  // Writes the last code and closes the last group.
  void Finish();
  std::uint64_t size() const { return size_; }

 private:
  void Output(unsigned code);
  void PutBits(unsigned value, unsigned count);
  void CloseGroup();
  void Flush();
  void StartTable();
  void ClearIfWorse();
  bool Find(unsigned prefix, unsigned char c, std::size_t& slot) const;

  int max_bits_;
  unsigned max_max_code_;
  std::string* out_;
  LzwClearRule rule_;
  std::uint64_t size_ = 0;
  // The table: a key (prefix code and byte, plus one, 0 for an empty slot) and its code.
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint16_t> codes_;
  unsigned free_code_ = 0;
  int bits_ = 9;
  unsigned max_code_ = 0;
  bool clear_pending_ = false;
  bool has_current_ = false;
  unsigned current_ = 0;
  // The bits not yet written, lowest first, and how many codes of the current group of eight
  // have been put.
  std::uint64_t word_ = 0;
  unsigned word_bits_ = 0;
  unsigned group_codes_ = 0;
  // Whole bytes waiting to go to `out_`.
  unsigned char pending_[4096] = {};
  std::size_t pending_size_ = 0;
  // Bytes in and bits out so far, the codes out since the table filled, where the stretch being
  // measured began, and the best stretch's bytes and bits since the table filled.
  std::uint64_t bytes_in_ = 0;
  std::uint64_t bits_out_ = 0;
  std::uint64_t codes_since_full_ = 0;
  std::uint64_t stretch_bytes_at_ = 0;
  std::uint64_t stretch_bits_at_ = 0;
  std::uint64_t best_bytes_ = 0;
  std::uint64_t best_bits_ = 0;
};

// The coded bytes of `input`, whole.
std::string LzwEncode(std::string_view input, int max_bits, LzwClearRule rule = kCrunchClearRule);

// Decodes codes of at most `max_bits` that `data` reads (up to a count of bytes into a buffer,
// as StretchReader does), giving each byte to `put`, which returns false to stop; false when the
// codes are damaged or `put` stopped.
template <class Input, class Put>
bool LzwDecode(Input& data, int max_bits, Put&& put);

// The decoded bytes; nothing when they are damaged or would be more than `limit` bytes.
std::optional<std::string> LzwDecode(std::string_view data, int max_bits, std::size_t limit);

}  // namespace orb::archivers

#include "archivers/arc_lzw_decode.h"
