#include "archivers/arc_lzw.h"

#include <algorithm>

#include "archivers/byte_source.h"

namespace orb::archivers {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kFirstFree = 257;
constexpr int kInitialBits = 9;
constexpr unsigned kCodesInGroup = 8;
// A table of twice the codes or more keeps the probes short.
constexpr std::size_t kTableSlots = 1U << 15;

std::uint32_t Key(unsigned prefix, unsigned char c) {
  return ((static_cast<std::uint32_t>(prefix) << 8) | c) + 1;
}

}  // namespace

LzwEncoder::LzwEncoder(int max_bits, std::string* out, LzwClearRule rule)
    : max_bits_(max_bits),
      max_max_code_(1U << max_bits),
      out_(out),
      rule_(rule),
      keys_(kTableSlots, 0),
      codes_(kTableSlots, 0) {
  StartTable();
  bits_ = kInitialBits;
  max_code_ = (1U << bits_) - 1;
}

void LzwEncoder::StartTable() {
  std::fill(keys_.begin(), keys_.end(), 0);
  free_code_ = kFirstFree;
}

bool LzwEncoder::Find(unsigned prefix, unsigned char c, std::size_t& slot) const {
  const std::uint32_t key = Key(prefix, c);
  slot = (key * 2654435761U) >> 17;  // the top 15 bits of a multiplicative hash
  while (keys_[slot] != 0) {
    if (keys_[slot] == key) return true;
    slot = (slot + 1) & (kTableSlots - 1);
  }
  return false;
}

void LzwEncoder::Put(unsigned char c) {
  ++bytes_in_;
  if (!has_current_) {
    has_current_ = true;
    current_ = c;
    return;
  }
  std::size_t slot = 0;
  if (Find(current_, c, slot)) {
    current_ = codes_[slot];
    return;
  }
  const unsigned prefix = current_;
  Output(prefix);
  current_ = c;
  if (free_code_ < max_max_code_) {
    keys_[slot] = Key(prefix, c);
    codes_[slot] = static_cast<std::uint16_t>(free_code_++);
    if (free_code_ == max_max_code_) {
      codes_since_full_ = 0;
      stretch_bytes_at_ = bytes_in_;
      stretch_bits_at_ = bits_out_;
      best_bytes_ = 0;
      best_bits_ = 1;
    }
  } else if (++codes_since_full_ % rule_.check_codes == 0) {
    ClearIfWorse();
  }
}

// With the table full, a stretch that codes fewer bytes a bit than the best since it filled, by
// more than the tolerance, starts a new table.
void LzwEncoder::ClearIfWorse() {
  const std::uint64_t bytes = bytes_in_ - stretch_bytes_at_;
  const std::uint64_t bits = bits_out_ - stretch_bits_at_;
  stretch_bytes_at_ = bytes_in_;
  stretch_bits_at_ = bits_out_;
  // bytes / bits against best_bytes / best_bits, without a division.
  const std::uint64_t now = bytes * best_bits_ * 100;
  const std::uint64_t best = best_bytes_ * bits;
  if (now >= best * (100 - rule_.tolerance_percent)) {
    if (now > best * 100) {
      best_bytes_ = bytes;
      best_bits_ = bits;
    }
    return;
  }
  StartTable();
  clear_pending_ = true;
  Output(kClear);
}

void LzwEncoder::Flush() {
  if (out_ != nullptr) out_->append(reinterpret_cast<const char*>(pending_), pending_size_);
  pending_size_ = 0;
}

// Adds `count` bits (at most 32) of `value` above those waiting; whole 32-bit words go out.
void LzwEncoder::PutBits(unsigned value, unsigned count) {
  word_ |= static_cast<std::uint64_t>(value) << word_bits_;
  word_bits_ += count;
  bits_out_ += count;
  if (word_bits_ < 32) return;
  if (pending_size_ + 4 > sizeof pending_) Flush();
  for (int byte = 0; byte < 4; ++byte) {
    pending_[pending_size_++] = static_cast<unsigned char>(word_ >> (8 * byte));
  }
  size_ += 4;
  word_ >>= 32;
  word_bits_ -= 32;
}

// Pads the group of eight codes to its end, which leaves whole bytes waiting.
void LzwEncoder::CloseGroup() {
  if (group_codes_ == 0) return;
  for (unsigned pad = (kCodesInGroup - group_codes_) * static_cast<unsigned>(bits_); pad > 0;) {
    const unsigned count = std::min(pad, 32U);
    PutBits(0, count);
    pad -= count;
  }
  group_codes_ = 0;
}

void LzwEncoder::Output(unsigned code) {
  PutBits(code, static_cast<unsigned>(bits_));
  if (++group_codes_ == kCodesInGroup) group_codes_ = 0;
  // The reader finds out that codes grow, or that the table was cleared, only when it starts a
  // group: the group is closed here, whole.
  if (free_code_ > max_code_ || clear_pending_) {
    CloseGroup();
    if (clear_pending_) {
      bits_ = kInitialBits;
      max_code_ = (1U << bits_) - 1;
      clear_pending_ = false;
    } else {
      ++bits_;
      max_code_ = bits_ == max_bits_ ? max_max_code_ : (1U << bits_) - 1;
    }
  }
}

void LzwEncoder::Finish() {
  if (has_current_) Output(current_);
  has_current_ = false;
  // The last group ends with its last code's byte, unpadded.
  const unsigned bytes = (word_bits_ + 7) / 8;
  if (pending_size_ + bytes > sizeof pending_) Flush();
  for (unsigned byte = 0; byte < bytes; ++byte) {
    pending_[pending_size_++] = static_cast<unsigned char>(word_ >> (8 * byte));
  }
  size_ += bytes;
  word_ = 0;
  word_bits_ = 0;
  group_codes_ = 0;
  Flush();
}

std::string LzwEncode(std::string_view input, int max_bits, LzwClearRule rule) {
  std::string out;
  LzwEncoder encoder(max_bits, &out, rule);
  for (const char c : input) encoder.Put(static_cast<unsigned char>(c));
  encoder.Finish();
  return out;
}

std::optional<std::string> LzwDecode(std::string_view data, int max_bits, std::size_t limit) {
  std::string out;
  StringSource source(data);
  StretchReader input(source, 0, data.size());
  const bool whole = LzwDecode(input, max_bits, [&](unsigned char c) {
    if (out.size() >= limit) return false;
    out += static_cast<char>(c);
    return true;
  });
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace orb::archivers
