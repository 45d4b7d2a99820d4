// The layout of an ARC archive: each entry a header (the mark 0x1A, the method, a name of up to
// 12 characters in 13 bytes, the stored size, the DOS date and time, the CRC-16 of the file and,
// but for the oldest method, its size) and the stored bytes; the archive ends with 0x1A 0x00.
// Bytes in, records out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orb::formats {

constexpr char kArcMark = 0x1A;
constexpr std::uint8_t kArcEnd = 0;        // the method of the end mark
constexpr std::uint8_t kArcOldStored = 1;  // a header without the file's size
constexpr std::size_t kArcNameField = 13;
// Mark, method, name, stored size, date, time, CRC; and, but for the oldest method, the size.
constexpr std::size_t kArcOldHeaderSize = 2 + kArcNameField + 4 + 2 + 2 + 2;
constexpr std::size_t kArcHeaderSize = kArcOldHeaderSize + 4;
// The mark and the method, which say how long the rest of the header is.
constexpr std::size_t kArcHeaderStart = 2;

struct ArcHeader {
  std::uint8_t method = 0;
  std::string name;  // up to its first NUL
  std::uint32_t stored = 0;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint16_t crc = 0;
  std::uint32_t size = 0;  // of the file: the stored size for the oldest method
};

// The method of the header that `start` (kArcHeaderStart bytes) begins; nothing when there is
// no mark. kArcEnd is the end mark.
std::optional<std::uint8_t> ArcHeaderMethod(std::string_view start);

// How many bytes the header of an entry of the method takes.
std::size_t ArcHeaderSize(std::uint8_t method);

// The header that `bytes` (ArcHeaderSize of its method) holds.
ArcHeader ParseArcHeader(std::string_view bytes);

// The bytes of the header; a longer name is cut to 12 characters.
std::string ArcHeaderBytes(const ArcHeader& header);

}  // namespace orb::formats
