// The decoding half of arc_lzw.h, a template so that the coded bytes are read a group at a time
// and the crunched bytes go on through the run unpacker, neither of them held.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orb::archivers {

// Rebuilds the encoder's table one code behind it, since an entry's last byte is known only from
// the code that follows. `max_bits` must be 10 to 16: widths start at 9, and a group takes as many
// bytes as a code has bits.
template <class Input, class Put>
bool LzwDecode(Input& data, int max_bits, Put&& put) {
  constexpr unsigned kClear = 256;
  constexpr unsigned kFirstFree = 257;
  constexpr int kInitialBits = 9;
  const unsigned max_max_code = 1U << max_bits;
  std::vector<std::uint16_t> prefix(max_max_code, 0);
  std::vector<unsigned char> suffix(max_max_code, 0);
  std::vector<unsigned char> stack;
  stack.reserve(max_max_code);

  int bits = kInitialBits;
  unsigned max_code = (1U << bits) - 1;
  unsigned free_code = kFirstFree;
  bool cleared = false;
  // The group of codes read last, and how many bits of it hold codes.
  std::array<unsigned char, 16> group{};
  std::size_t group_bits = 0;
  std::size_t offset = 0;
  const auto read_code = [&](unsigned& code) {
    // A change of width drops the rest of the group, which the encoder filled with padding.
    if (cleared || offset >= group_bits || free_code > max_code) {
      if (free_code > max_code) {
        ++bits;
        max_code = bits == max_bits ? max_max_code : (1U << bits) - 1;
      }
      if (cleared) {
        bits = kInitialBits;
        max_code = (1U << bits) - 1;
        cleared = false;
      }
      const std::size_t count = data.Read(group.data(), static_cast<std::size_t>(bits));
      if (count == 0 || count * 8 < static_cast<std::size_t>(bits)) return false;
      // Counts the offsets at which a whole code still fits: 9 bytes of 9-bit codes give 72 - 8 =
      // 64, so offsets 0 to 63 hold eight codes.
      group_bits = count * 8 - static_cast<std::size_t>(bits - 1);
      offset = 0;
    }
    std::uint32_t value = 0;
    for (int bit = 0; bit < bits; ++bit) {
      const std::size_t at = offset + static_cast<std::size_t>(bit);
      const unsigned char byte = group[at / 8];
      value |= static_cast<std::uint32_t>((byte >> (at % 8)) & 1U) << bit;
    }
    offset += static_cast<std::size_t>(bits);
    code = value;
    return true;
  };

  unsigned old_code = 0;
  if (!read_code(old_code)) return true;  // no codes: nothing coded
  if (old_code >= kClear) return false;
  auto last = static_cast<unsigned char>(old_code);
  if (!put(last)) return false;
  unsigned code = 0;
  while (read_code(code)) {
    if (code == kClear) {
      cleared = true;
      // The first code after a clear has no predecessor in the new table; its entry lands in slot
      // 256, the clear code's own, and real ones start at 257.
      free_code = kFirstFree - 1;
      if (!read_code(code)) break;
    }
    const unsigned in_code = code;
    if (code > free_code || (code == free_code && free_code >= max_max_code)) return false;
    // This code names the entry still being made: for "aaa", 97 then 257 gives the old string "a"
    // plus its own first byte.
    if (code == free_code) {
      stack.push_back(last);
      code = old_code;
    }
    while (code >= kClear) {
      // The stack's bound also ends a chain of prefixes that loops.
      if (code >= free_code || stack.size() >= max_max_code) return false;
      stack.push_back(suffix[code]);
      code = prefix[code];
    }
    last = static_cast<unsigned char>(code);
    stack.push_back(last);
    for (auto byte = stack.rbegin(); byte != stack.rend(); ++byte) {
      if (!put(*byte)) return false;
    }
    stack.clear();
    if (free_code < max_max_code) {
      prefix[free_code] = static_cast<std::uint16_t>(old_code);
      suffix[free_code] = last;
      ++free_code;
    }
    // `code` has been walked down to a plain byte by now, so the next entry's prefix comes from
    // `in_code`.
    old_code = in_code;
  }
  return true;
}

}  // namespace orb::archivers
