/*
 * Decodes ZIP records from bytes the caller has loaded, keeping no state between calls. The end
 * record gives the central directory's offset and size; adding a central record's length to its
 * position gives the next one, and its local_offset leads to a local header. A record's name is a
 * view, so the directory bytes must outlive it.
 */
#include "formats/zip_layout.h"

#include "formats/little_endian.h"

namespace orb::formats {

namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

std::optional<std::size_t> FindZipEndRecord(std::string_view tail) {
  if (tail.size() < kZipEndRecordSize) return std::nullopt;
  std::size_t padding_at = tail.size();
  while (padding_at > 0 && tail[padding_at - 1] == kCtrlZ) --padding_at;
  const std::size_t lowest = tail.size() > kZipEndSearch ? tail.size() - kZipEndSearch : 0;
  // Goes backwards so the last match wins; the test comes before the decrement, so position 0 is
  // tried and the unsigned index never wraps inside the body.
  for (std::size_t at = tail.size() - kZipEndRecordSize + 1; at-- > lowest;) {
    if (GetLittle32(tail, at) != kZipEndSignature) continue;
    const std::size_t comment_end = at + kZipEndRecordSize + GetLittle16(tail, at + 20);
    // A range, since a comment may itself end in Ctrl-Z: in 100 bytes with 28 of padding, an end
    // from 72 to 100 fits.
    if (comment_end >= padding_at && comment_end <= tail.size()) return at;
  }
  return std::nullopt;
}

ZipEndRecord ParseZipEndRecord(std::string_view record) {
  return {.disk = GetLittle16(record, 4),
          .directory_disk = GetLittle16(record, 6),
          .entries_on_disk = GetLittle16(record, 8),
          .entries = GetLittle16(record, 10),
          .directory_size = GetLittle32(record, 12),
          .directory_offset = GetLittle32(record, 16),
          .comment_length = GetLittle16(record, 20)};
}

std::optional<ZipCentralRecord> ParseZipCentralRecord(std::string_view directory, std::size_t at) {
  // The first test keeps the unsigned subtraction from wrapping.
  if (at > directory.size() || directory.size() - at < kZipCentralHeaderSize ||
      GetLittle32(directory, at) != kZipCentralSignature) {
    return std::nullopt;
  }
  const std::string_view bytes = directory.substr(at);
  const std::size_t name_length = GetLittle16(bytes, 28);
  ZipCentralRecord record{
      .version_made_by = GetLittle16(bytes, 4),
      .version_needed = GetLittle16(bytes, 6),
      .flags = GetLittle16(bytes, 8),
      .method = GetLittle16(bytes, 10),
      .time = GetLittle16(bytes, 12),
      .date = GetLittle16(bytes, 14),
      .crc = GetLittle32(bytes, 16),
      .compressed = GetLittle32(bytes, 20),
      .size = GetLittle32(bytes, 24),
      .internal_attributes = GetLittle16(bytes, 36),
      .external_attributes = GetLittle32(bytes, 38),
      .local_offset = GetLittle32(bytes, kZipCentralLocalOffsetAt),
      .name = {},
      .length =
          kZipCentralHeaderSize + name_length + GetLittle16(bytes, 30) + GetLittle16(bytes, 32),
  };
  if (record.length > bytes.size()) return std::nullopt;
  record.name = bytes.substr(kZipCentralHeaderSize, name_length);
  return record;
}

std::optional<std::size_t> ZipLocalDataOffset(std::string_view header) {
  if (header.size() < kZipLocalHeaderSize || GetLittle32(header, 0) != kZipLocalSignature) {
    return std::nullopt;
  }
  // Uses the local header's own name and extra lengths, which may differ from the central
  // record's: 8 and 0 give 38.
  return kZipLocalHeaderSize + GetLittle16(header, 26) + GetLittle16(header, 28);
}

}  // namespace orb::formats
