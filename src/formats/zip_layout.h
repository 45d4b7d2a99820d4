// The layout of a ZIP archive, read from its bytes: the end of central directory record and
// where it is, the central directory's records and the local headers. Bytes in, records out;
// what is done with them is the reader's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orb::formats {

constexpr std::uint32_t kZipLocalSignature = 0x04034B50;
constexpr std::uint32_t kZipCentralSignature = 0x02014B50;
constexpr std::uint32_t kZipEndSignature = 0x06054B50;
constexpr std::uint32_t kZipDescriptorSignature = 0x08074B50;
constexpr std::size_t kZipLocalHeaderSize = 30;
constexpr std::size_t kZipCentralHeaderSize = 46;
constexpr std::size_t kZipEndRecordSize = 22;
// Where a central record keeps the offset of its local header.
constexpr std::size_t kZipCentralLocalOffsetAt = 42;
// The bytes at the end of an archive in which its end record is looked for: the record and the
// longest comment.
constexpr std::size_t kZipEndSearch = kZipEndRecordSize + 0xFFFF;
// A field of this value says that ZIP64's extra field holds the number.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// Where the end record starts in the last bytes of an archive, `tail`: the last signature whose
// comment ends where the bytes end or where the Ctrl-Z padding that an XMODEM transfer leaves
// behind them starts. Nothing when there is none.
std::optional<std::size_t> FindZipEndRecord(std::string_view tail);

struct ZipEndRecord {
  std::uint16_t disk = 0;
  std::uint16_t directory_disk = 0;
  std::uint16_t entries_on_disk = 0;
  std::uint16_t entries = 0;
  std::uint32_t directory_size = 0;
  std::uint32_t directory_offset = 0;
  std::uint16_t comment_length = 0;
};

// The record at the start of `record`, which holds at least kZipEndRecordSize bytes.
ZipEndRecord ParseZipEndRecord(std::string_view record);

struct ZipCentralRecord {
  std::uint16_t version_made_by = 0;
  std::uint16_t version_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed = 0;
  std::uint32_t size = 0;
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::uint32_t local_offset = 0;
  std::string_view name;   // in the bytes it was read from
  std::size_t length = 0;  // with its name, extra field and comment
};

// The record at `at` in the central directory `directory`; nothing when no record starts there
// or it runs past the directory's end.
std::optional<ZipCentralRecord> ParseZipCentralRecord(std::string_view directory, std::size_t at);

// From a local header's first kZipLocalHeaderSize bytes: how far its data starts after the
// header's own start; nothing when they are no local header.
std::optional<std::size_t> ZipLocalDataOffset(std::string_view header);

}  // namespace orb::formats
