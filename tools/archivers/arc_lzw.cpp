#include "archivers/arc_lzw.h"

#include <algorithm>

#include "archivers/byte_source.h"

namespace orb::archivers {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kFirstFree = 257;
constexpr int kInitialBits = 9;
// Once the table is full the ratio is looked at after every this many bytes in, as compress does.
constexpr std::uint64_t kCheckGap = 10000;
// A table of twice the codes or more keeps the probes short.
constexpr std::size_t kTableSlots = 1U << 15;

std::uint32_t Key(unsigned prefix, unsigned char c) {
  return ((static_cast<std::uint32_t>(prefix) << 8) | c) + 1;
}

}  // namespace

LzwEncoder::LzwEncoder(int max_bits, std::string* out)
    : max_bits_(max_bits),
      max_max_code_(1U << max_bits),
      out_(out),
      keys_(kTableSlots, 0),
      codes_(kTableSlots, 0) {
  StartTable();
  bits_ = kInitialBits;
  max_code_ = (1U << bits_) - 1;
  checkpoint_ = kCheckGap;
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
  if (!current_) {
    current_ = c;
    return;
  }
  std::size_t slot = 0;
  if (Find(*current_, c, slot)) {
    current_ = codes_[slot];
    return;
  }
  const unsigned prefix = *current_;
  Output(prefix);
  current_ = c;
  if (free_code_ < max_max_code_) {
    keys_[slot] = Key(prefix, c);
    codes_[slot] = static_cast<std::uint16_t>(free_code_++);
  } else if (bytes_in_ >= checkpoint_) {
    ClearIfWorse();
  }
}

// With the table full, a ratio that stopped growing since the last look starts a new table.
void LzwEncoder::ClearIfWorse() {
  checkpoint_ = bytes_in_ + kCheckGap;
  const std::uint64_t ratio = (bytes_in_ << 8) / std::max<std::uint64_t>(size_, 1);
  if (ratio > best_ratio_) {
    best_ratio_ = ratio;
    return;
  }
  best_ratio_ = 0;
  StartTable();
  clear_pending_ = true;
  Output(kClear);
}

void LzwEncoder::Emit(const unsigned char* bytes, std::size_t count) {
  size_ += count;
  if (out_ != nullptr) out_->append(reinterpret_cast<const char*>(bytes), count);
}

void LzwEncoder::Output(unsigned code) {
  for (int bit = 0; bit < bits_; ++bit) {
    if (((code >> bit) & 1U) != 0)
      group_[group_bits_ / 8] |= static_cast<unsigned char>(1U << (group_bits_ % 8));
    ++group_bits_;
  }
  const std::size_t group_size = static_cast<std::size_t>(bits_);
  if (group_bits_ == group_size * 8) {
    Emit(group_, group_size);
    std::fill(std::begin(group_), std::end(group_), 0);
    group_bits_ = 0;
  }
  // The reader finds out that codes grow, or that the table was cleared, only when it starts a
  // group: the group is closed here, whole.
  if (free_code_ > max_code_ || clear_pending_) {
    if (group_bits_ > 0) {
      Emit(group_, group_size);
      std::fill(std::begin(group_), std::end(group_), 0);
      group_bits_ = 0;
    }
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
  if (current_) Output(*current_);
  current_.reset();
  if (group_bits_ > 0) {
    Emit(group_, (group_bits_ + 7) / 8);
    std::fill(std::begin(group_), std::end(group_), 0);
    group_bits_ = 0;
  }
}

std::string LzwEncode(std::string_view input, int max_bits) {
  std::string out;
  LzwEncoder encoder(max_bits, &out);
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
