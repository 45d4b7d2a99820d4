#include "archivers/zip_format.h"

#include <cstddef>
#include <utility>

#include "archivers/deflater.h"
#include "archivers/little_endian.h"
#include "archivers/zip_origin.h"
#include "text/cp437.h"

namespace orb::archivers {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kLongestComment = 0xFFFF;
// Deflated entries need version 2.0 of the format, stored ones 1.0.
constexpr std::uint16_t kNeedsDeflate = 20;
constexpr std::uint16_t kNeedsStore = 10;
// The entry's size and CRC follow its data instead of standing in its local header.
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
// An encrypted entry's check byte depends on that flag, so such an entry keeps it.
constexpr std::uint16_t kFlagEncrypted = 0x0001;
// The name is UTF-8: a name beyond ASCII is otherwise read as code page 437, as DOS wrote it.
constexpr std::uint16_t kFlagUtf8Name = 0x0800;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// The two flag bits that tell how hard the deflater worked, as unzip -v shows them.
std::uint16_t DeflateFlags(DeflateLevel level) {
  if (level == DeflateLevel::kMaximum) return 0x0002;
  if (level == DeflateLevel::kSuperFast) return 0x0006;
  return 0;
}

// A name of UTF-8 that is not ASCII alone: the host's own names on POSIX.
bool IsUtf8BeyondAscii(std::string_view name) {
  bool beyond = false;
  for (std::size_t at = 0; at < name.size();) {
    const text::cp437::Utf8Decoded decoded = text::cp437::DecodeUtf8(name, at);
    if (!decoded.code_point) return false;
    beyond = beyond || *decoded.code_point >= 0x80;
    at += decoded.length;
  }
  return beyond;
}

void PutStamp(std::string& out, DosStamp stamp) {
  PutLittle16(out, stamp.time);
  PutLittle16(out, stamp.date);
}

// The fields that the local header and the central directory share, from "version needed" to
// the name's length; the extra field is left empty.
void PutCommonFields(std::string& out, const ZipEntry& entry) {
  PutLittle16(out, entry.version_needed);
  PutLittle16(out, entry.flags);
  PutLittle16(out, entry.method);
  PutStamp(out, entry.stamp);
  PutLittle32(out, entry.crc);
  PutLittle32(out, static_cast<std::uint32_t>(entry.data.size()));
  PutLittle32(out, entry.size);
  PutLittle16(out, static_cast<std::uint16_t>(entry.name.size()));
  PutLittle16(out, 0);
}

}  // namespace

ZipEntry MakeZipEntry(std::string name, std::string content, DosStamp stamp,
                      std::optional<DeflateLevel> level) {
  ZipEntry entry;
  entry.name = std::move(name);
  const ZipOrigin origin = NewEntryOrigin();
  entry.version_made_by = origin.version_made_by;
  entry.stamp = stamp;
  entry.crc = Crc32(content);
  entry.size = static_cast<std::uint32_t>(content.size());
  entry.external_attributes = origin.external_attributes;
  if (level && DeflateInPlace(content, *level)) {
    entry.version_needed = kNeedsDeflate;
    entry.flags = DeflateFlags(*level);
    entry.method = kZipDeflated;
  } else {
    entry.version_needed = kNeedsStore;
    entry.method = kZipStored;
  }
  if (IsUtf8BeyondAscii(entry.name)) entry.flags |= kFlagUtf8Name;
  entry.data = std::move(content);
  return entry;
}

std::optional<std::vector<ZipEntry>> ReadZip(std::string_view bytes, std::string& error) {
  if (bytes.size() < kEndRecordSize) {
    error = "is too short for a ZIP archive";
    return std::nullopt;
  }
  // The end record is the last thing in the archive but for its comment.
  std::optional<std::size_t> end;
  const std::size_t lowest = bytes.size() > kEndRecordSize + kLongestComment
                                 ? bytes.size() - kEndRecordSize - kLongestComment
                                 : 0;
  for (std::size_t at = bytes.size() - kEndRecordSize + 1; at-- > lowest;) {
    if (GetLittle32(bytes, at) == kEndSignature &&
        at + kEndRecordSize + GetLittle16(bytes, at + 20) == bytes.size()) {
      end = at;
      break;
    }
  }
  if (!end) {
    error = "is no ZIP archive (no end of central directory)";
    return std::nullopt;
  }
  const std::uint16_t this_disk = GetLittle16(bytes, *end + 4);
  const std::uint16_t directory_disk = GetLittle16(bytes, *end + 6);
  const std::uint16_t count = GetLittle16(bytes, *end + 10);
  const std::uint32_t directory_size = GetLittle32(bytes, *end + 12);
  const std::uint32_t directory_offset = GetLittle32(bytes, *end + 16);
  if (this_disk != 0 || directory_disk != 0 || GetLittle16(bytes, *end + 8) != count) {
    error = "is one part of a split ZIP archive";
    return std::nullopt;
  }
  if (directory_offset == kZip64Marker || count == 0xFFFF) {
    error = "is a ZIP64 archive";
    return std::nullopt;
  }
  if (std::uint64_t{directory_offset} + directory_size > *end) {
    error = "has a damaged central directory";
    return std::nullopt;
  }

  std::vector<ZipEntry> entries;
  std::size_t at = directory_offset;
  for (std::uint16_t index = 0; index < count; ++index) {
    if (at + kCentralHeaderSize > *end || GetLittle32(bytes, at) != kCentralSignature) {
      error = "has a damaged central directory";
      return std::nullopt;
    }
    ZipEntry entry;
    entry.version_made_by = GetLittle16(bytes, at + 4);
    entry.version_needed = GetLittle16(bytes, at + 6);
    // The data descriptor is not copied: size and CRC go into the local header instead.
    entry.flags = GetLittle16(bytes, at + 8);
    if ((entry.flags & kFlagEncrypted) == 0) {
      entry.flags &= static_cast<std::uint16_t>(~kFlagDataDescriptor);
    }
    entry.method = GetLittle16(bytes, at + 10);
    entry.stamp = {.date = GetLittle16(bytes, at + 14), .time = GetLittle16(bytes, at + 12)};
    entry.crc = GetLittle32(bytes, at + 16);
    const std::uint32_t compressed_size = GetLittle32(bytes, at + 20);
    entry.size = GetLittle32(bytes, at + 24);
    const std::size_t name_length = GetLittle16(bytes, at + 28);
    const std::size_t extra_length = GetLittle16(bytes, at + 30);
    const std::size_t comment_length = GetLittle16(bytes, at + 32);
    entry.internal_attributes = GetLittle16(bytes, at + 36);
    entry.external_attributes = GetLittle32(bytes, at + 38);
    const std::uint32_t local_offset = GetLittle32(bytes, at + 42);
    const std::size_t next = at + kCentralHeaderSize + name_length + extra_length + comment_length;
    if (next > *end) {
      error = "has a damaged central directory";
      return std::nullopt;
    }
    entry.name = std::string(bytes.substr(at + kCentralHeaderSize, name_length));
    if (compressed_size == kZip64Marker || entry.size == kZip64Marker ||
        local_offset == kZip64Marker) {
      error = "is a ZIP64 archive";
      return std::nullopt;
    }
    if (std::uint64_t{local_offset} + kLocalHeaderSize > directory_offset ||
        GetLittle32(bytes, local_offset) != kLocalSignature) {
      error = "has a damaged entry " + entry.name;
      return std::nullopt;
    }
    const std::uint64_t data_start = std::uint64_t{local_offset} + kLocalHeaderSize +
                                     GetLittle16(bytes, local_offset + 26) +
                                     GetLittle16(bytes, local_offset + 28);
    if (data_start + compressed_size > directory_offset) {
      error = "has a damaged entry " + entry.name;
      return std::nullopt;
    }
    entry.data = std::string(bytes.substr(static_cast<std::size_t>(data_start), compressed_size));
    entries.push_back(std::move(entry));
    at = next;
  }
  return entries;
}

bool WriteZip(const std::vector<ZipEntry>& entries,
              const std::function<bool(std::string_view)>& write, std::string& error) {
  if (entries.size() >= 0xFFFF) {
    error = "would hold more entries than a ZIP archive without ZIP64 can";
    return false;
  }
  std::uint64_t written = 0;
  std::string directory;
  const auto put = [&](std::string_view bytes) {
    written += bytes.size();
    if (write(bytes)) return true;
    error.clear();  // the writer knows why
    return false;
  };
  for (const ZipEntry& entry : entries) {
    if (written >= kZip64Marker || entry.data.size() > kZipLargestFile ||
        entry.name.size() > 0xFFFF) {
      error = "would be too large for a ZIP archive without ZIP64";
      return false;
    }
    const auto offset = static_cast<std::uint32_t>(written);
    std::string header;
    PutLittle32(header, kLocalSignature);
    PutCommonFields(header, entry);
    header += entry.name;
    if (!put(header) || !put(entry.data)) return false;
    if ((entry.flags & kFlagDataDescriptor) != 0) {
      std::string descriptor;
      PutLittle32(descriptor, kDescriptorSignature);
      PutLittle32(descriptor, entry.crc);
      PutLittle32(descriptor, static_cast<std::uint32_t>(entry.data.size()));
      PutLittle32(descriptor, entry.size);
      if (!put(descriptor)) return false;
    }

    PutLittle32(directory, kCentralSignature);
    PutLittle16(directory, entry.version_made_by);
    PutCommonFields(directory, entry);
    PutLittle16(directory, 0);  // comment length
    PutLittle16(directory, 0);  // disk number
    PutLittle16(directory, entry.internal_attributes);
    PutLittle32(directory, entry.external_attributes);
    PutLittle32(directory, offset);
    directory += entry.name;
  }
  if (written + directory.size() >= kZip64Marker) {
    error = "would be too large for a ZIP archive without ZIP64";
    return false;
  }
  const auto directory_offset = static_cast<std::uint32_t>(written);
  const auto directory_size = static_cast<std::uint32_t>(directory.size());
  PutLittle32(directory, kEndSignature);
  PutLittle16(directory, 0);  // this disk
  PutLittle16(directory, 0);  // the disk where the directory starts
  PutLittle16(directory, static_cast<std::uint16_t>(entries.size()));
  PutLittle16(directory, static_cast<std::uint16_t>(entries.size()));
  PutLittle32(directory, directory_size);
  PutLittle32(directory, directory_offset);
  PutLittle16(directory, 0);  // comment length
  return put(directory);
}

std::optional<std::string> WriteZip(const std::vector<ZipEntry>& entries, std::string& error) {
  std::string out;
  const bool whole = WriteZip(
      entries,
      [&](std::string_view bytes) {
        out += bytes;
        return true;
      },
      error);
  if (!whole) return std::nullopt;
  return out;
}

std::optional<std::string> ExpandZipEntry(const ZipEntry& entry, std::string& error) {
  std::optional<std::string> content;
  if ((entry.flags & kFlagEncrypted) != 0 ||
      (entry.method != kZipStored && entry.method != kZipDeflated)) {
    error.clear();
    return std::nullopt;
  }
  // Deflate makes at most 258 bytes of one bit; a larger size is a lie not worth the memory.
  constexpr std::uint64_t kMostPerByte = 8 * 258;
  if (entry.method == kZipStored) {
    if (entry.data.size() == entry.size) content = entry.data;
  } else if (entry.size <= kMostPerByte * (std::uint64_t{entry.data.size()} + 1)) {
    content = Inflate(entry.data, entry.size);
  }
  if (!content || Crc32(*content) != entry.crc) {
    error = "has a damaged entry " + entry.name;
    return std::nullopt;
  }
  return content;
}

}  // namespace orb::archivers
