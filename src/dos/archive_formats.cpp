/*
 * Lists the files in ZIP and ARC archives held whole in memory and computes the checksum each
 * format uses. ZipFiles finds the end record from the back and walks the central directory it
 * points to, while ArcFiles walks from the first byte, header by header, to an end mark. Both give
 * nothing at the first structure that does not fit, so a caller never gets a partial list. The
 * checksum functions keep no state: the caller holds the running value and may feed a file in
 * pieces.
 */
#include "dos/archive_formats.h"

#include <array>
#include <cstddef>

namespace orb::dos {

namespace {

// The least significant byte comes first, so the loop runs from the last byte down: bytes 34 12
// with a count of 2 give 0x1234. Nothing is checked here; callers make sure beforehand that the
// bytes exist.
std::uint32_t Little(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The name without the folders an archiver may have kept.
std::string LastPart(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kEndRecord = 0x06054B50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 0xFFFF;

// Where the end record starts: the last signature whose comment reaches the end exactly.
std::optional<std::size_t> FindEndRecord(std::string_view bytes) {
  if (bytes.size() < kEndRecordSize) return std::nullopt;
  // The comment's length field has 16 bits, so the record cannot start more than 65557 bytes (22 +
  // 65535) before the end.
  const std::size_t lowest = bytes.size() > kEndRecordSize + kLongestComment
                                 ? bytes.size() - kEndRecordSize - kLongestComment
                                 : 0;
  // The condition compares first and then decrements, so starting one higher makes size - 22 the
  // first position tested, and `lowest` itself is still tested. A 22-byte input tests just
  // position 0.
  for (std::size_t at = bytes.size() - kEndRecordSize + 1; at-- > lowest;) {
    // The signature may also occur inside the comment, so the length stored with it must lead
    // exactly to the end.
    if (Little(bytes, at, 4) == kEndRecord &&
        at + kEndRecordSize + Little(bytes, at + 20, 2) == bytes.size()) {
      return at;
    }
  }
  return std::nullopt;
}

// True when the entry's local header is where the directory says and its data ends before the
// directory starts.
bool LocalEntryFits(std::string_view bytes, std::size_t offset, std::uint64_t compressed,
                    std::size_t directory_start) {
  // Counted in 64 bits: a 32-bit size would wrap past an offset near 4 GiB.
  if (std::uint64_t{offset} + kLocalHeaderSize > directory_start) return false;
  if (Little(bytes, offset, 4) != kLocalHeader) return false;
  // The local header has its own name and extra-field lengths, which may differ from the
  // directory's, so the start of the data is worked out from these.
  const std::uint64_t data = std::uint64_t{offset} + kLocalHeaderSize +
                             Little(bytes, offset + 26, 2) + Little(bytes, offset + 28, 2);
  return data + compressed <= directory_start;
}

}  // namespace

std::optional<std::vector<ArchivedFile>> ZipFiles(std::string_view bytes) {
  const std::optional<std::size_t> end = FindEndRecord(bytes);
  if (!end) return std::nullopt;
  const std::uint32_t count = Little(bytes, *end + 10, 2);
  // Four bytes each: their sum is counted in 64 bits, and the start then fits a size.
  const std::size_t directory_start = Little(bytes, *end + 16, 4);
  // The directory has to end at or before the end record, which also keeps the walk below inside
  // the input.
  if (std::uint64_t{directory_start} + Little(bytes, *end + 12, 4) > *end) return std::nullopt;
  std::vector<ArchivedFile> files;
  std::size_t at = directory_start;
  for (std::uint32_t entry = 0; entry < count; ++entry) {
    if (at + kCentralHeaderSize > *end || Little(bytes, at, 4) != kCentralHeader) {
      return std::nullopt;
    }
    const std::size_t name_size = Little(bytes, at + 28, 2);
    const std::size_t next =
        at + kCentralHeaderSize + name_size + Little(bytes, at + 30, 2) + Little(bytes, at + 32, 2);
    if (next > *end) return std::nullopt;
    if (!LocalEntryFits(bytes, Little(bytes, at + 42, 4), Little(bytes, at + 20, 4),
                        directory_start)) {
      return std::nullopt;
    }
    // Size and CRC come from the directory, since a ZIP writer may leave them zero in the local
    // header and append them after the data.
    files.push_back({LastPart(bytes.substr(at + kCentralHeaderSize, name_size)),
                     Little(bytes, at + 24, 4), Little(bytes, at + 16, 4)});
    at = next;
  }
  return files;
}

namespace {

constexpr char kArcMark = 0x1A;
constexpr std::size_t kArcNameSize = 13;
// Mark, method, name, compressed size, date, time, CRC; then the original size, but for the
// oldest method, which stores the file as it is and records one size.
constexpr std::size_t kArcOldHeaderSize = 2 + kArcNameSize + 4 + 2 + 2 + 2;
constexpr std::size_t kArcHeaderSize = kArcOldHeaderSize + 4;

}  // namespace

std::optional<std::vector<ArchivedFile>> ArcFiles(std::string_view bytes) {
  std::vector<ArchivedFile> files;
  std::size_t at = 0;
  while (true) {
    // Two bytes must be left because an end mark has no more than the mark and a method of 0.
    // Running out of input before that mark is a failure, even after complete entries.
    if (at + 2 > bytes.size() || bytes[at] != kArcMark) return std::nullopt;
    const unsigned char method = static_cast<unsigned char>(bytes[at + 1]);
    if (method == 0) return files;
    const bool old_header = method == 1;
    const std::size_t header_size = old_header ? kArcOldHeaderSize : kArcHeaderSize;
    if (at + header_size > bytes.size()) return std::nullopt;
    const std::string_view name_field = bytes.substr(at + 2, kArcNameSize);
    const std::uint64_t compressed = Little(bytes, at + 15, 4);
    // The shorter header stops at byte 25, so reading a second size there would take file data for
    // it.
    const std::uint64_t original = old_header ? compressed : Little(bytes, at + 25, 4);
    if (at + header_size + compressed > bytes.size()) return std::nullopt;
    // The name ends at its first NUL; without one, `find` gives npos and all 13 bytes are used.
    files.push_back({LastPart(name_field.substr(0, name_field.find('\0'))), original,
                     Little(bytes, at + 23, 2)});
    at += header_size + static_cast<std::size_t>(compressed);
  }
}

namespace {

// Each entry is its index after eight steps of the bitwise CRC, lowest bit first, so the checksum
// loops can take a whole byte at once. With 0xA001, index 1 goes through A001, F001, D801, CC01,
// C601, C301 and C181 to C0C1.
template <typename Value>
constexpr std::array<Value, 256> ReflectedTable(Value polynomial) {
  std::array<Value, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    Value value = static_cast<Value>(i);
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1U) != 0 ? static_cast<Value>((value >> 1) ^ polynomial)
                                : static_cast<Value>(value >> 1);
    }
    table[i] = value;
  }
  return table;
}

constexpr auto kCrc32Table = ReflectedTable<std::uint32_t>(0xEDB88320U);
constexpr auto kCrc16Table = ReflectedTable<std::uint16_t>(0xA001U);

}  // namespace

// Start with 0. The inversion on entry undoes the one on return, so a result passed back in
// continues the same checksum.
std::uint32_t ZipCrc32(std::uint32_t crc, std::string_view bytes) {
  crc = ~crc;
  for (const char byte : bytes) {
    crc = kCrc32Table[(crc ^ static_cast<unsigned char>(byte)) & 0xFFU] ^ (crc >> 8);
  }
  return ~crc;
}

// Unlike ZipCrc32 this inverts nothing; the running value is the checksum itself.
std::uint16_t ArcCrc16(std::uint16_t crc, std::string_view bytes) {
  for (const char byte : bytes) {
    crc = static_cast<std::uint16_t>(kCrc16Table[(crc ^ static_cast<unsigned char>(byte)) & 0xFFU] ^
                                     (crc >> 8));
  }
  return crc;
}

}  // namespace orb::dos
