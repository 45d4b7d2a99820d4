/*
 * Converts between ArcHeader records and the bytes of an ARC entry header. A reader passes the
 * first two bytes to ArcHeaderMethod, then asks ArcHeaderSize how many to have ready for
 * ParseArcHeader, which checks neither the length nor the mark itself. ArcHeaderBytes is the way
 * back, with the fields in the same order.
 */
#include "formats/arc_layout.h"

#include "formats/little_endian.h"

namespace orb::formats {

namespace {

constexpr std::size_t kLongestName = kArcNameField - 1;
constexpr std::size_t kNumbersAt = kArcHeaderStart + kArcNameField;

}  // namespace

std::optional<std::uint8_t> ArcHeaderMethod(std::string_view start) {
  if (start.size() < kArcHeaderStart || start[0] != kArcMark) return std::nullopt;
  return static_cast<std::uint8_t>(start[1]);
}

std::size_t ArcHeaderSize(std::uint8_t method) {
  return method == kArcOldStored ? kArcOldHeaderSize : kArcHeaderSize;
}

ArcHeader ParseArcHeader(std::string_view bytes) {
  ArcHeader header;
  header.method = static_cast<std::uint8_t>(bytes[1]);
  const std::string_view field = bytes.substr(kArcHeaderStart, kArcNameField);
  // With no NUL in the field, find gives npos and all 13 bytes become the name.
  header.name = std::string(field.substr(0, field.find('\0')));
  header.stored = GetLittle32(bytes, kNumbersAt);
  header.date = GetLittle16(bytes, kNumbersAt + 4);
  header.time = GetLittle16(bytes, kNumbersAt + 6);
  header.crc = GetLittle16(bytes, kNumbersAt + 8);
  header.size =
      header.method == kArcOldStored ? header.stored : GetLittle32(bytes, kNumbersAt + 10);
  return header;
}

std::string ArcHeaderBytes(const ArcHeader& header) {
  std::string bytes;
  bytes += kArcMark;
  bytes += static_cast<char>(header.method);
  std::string name = header.name.substr(0, kLongestName);
  // The cut to 12 leaves room for at least one NUL, and the padding keeps the numbers at offset
  // 15.
  name.resize(kArcNameField, '\0');
  bytes += name;
  PutLittle32(bytes, header.stored);
  PutLittle16(bytes, header.date);
  PutLittle16(bytes, header.time);
  PutLittle16(bytes, header.crc);
  if (header.method != kArcOldStored) PutLittle32(bytes, header.size);
  return bytes;
}

}  // namespace orb::formats
