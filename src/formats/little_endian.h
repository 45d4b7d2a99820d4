// Reading and writing the little-endian numbers of the ZIP and ARC headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orb::formats {

inline void PutLittle16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

inline void PutLittle32(std::string& out, std::uint32_t value) {
  PutLittle16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  PutLittle16(out, static_cast<std::uint16_t>(value >> 16));
}

// The caller makes sure that the bytes are there.
inline std::uint16_t GetLittle16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

inline std::uint32_t GetLittle32(std::string_view bytes, std::size_t at) {
  return GetLittle16(bytes, at) | (std::uint32_t{GetLittle16(bytes, at + 2)} << 16);
}

}  // namespace orb::formats
