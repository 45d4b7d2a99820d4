/*
 * Computes both CRCs so that a long input can be fed in pieces, each result passed into the next
 * call: CRC-32 through zlib, the 16-bit one byte by byte through a table built at compile time.
 */
#include "formats/crc.h"

#include <zlib.h>

#include <array>
#include <cstddef>

namespace orb::formats {

namespace {

constexpr std::array<std::uint16_t, 256> MakeArcTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t index = 0; index < table.size(); ++index) {
    auto crc = static_cast<std::uint16_t>(index);
    for (int bit = 0; bit < 8; ++bit) {
      // Index 1 becomes 0xA001 after the first bit, 0xF001 after the second and 0xC0C1 after all
      // eight.
      crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                           : static_cast<std::uint16_t>(crc >> 1);
    }
    table[index] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kArcTable = MakeArcTable();

}  // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
  return static_cast<std::uint32_t>(
      crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::uint16_t ArcCrc16(std::string_view bytes, std::uint16_t crc) {
  for (const char c : bytes) {
    crc = static_cast<std::uint16_t>((crc >> 8) ^
                                     kArcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF]);
  }
  return crc;
}

}  // namespace orb::formats
