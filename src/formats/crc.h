// The CRCs the archive formats record: ZIP's CRC-32 (zlib's) and ARC's CRC-16.
#pragma once

#include <cstdint>
#include <string_view>

namespace orb::formats {

// CRC-32 as ZIP records it, continued from `crc` over `bytes` (0 to start).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

// CRC-16/ARC: polynomial 0x8005 taken bit-reversed (0xA001), continued from `crc` over `bytes`
// (0 to start).
std::uint16_t ArcCrc16(std::string_view bytes, std::uint16_t crc = 0);

}  // namespace orb::formats
