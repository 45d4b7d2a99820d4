/*
 * Reads, checks and writes ZIP archives by way of their central directory. ReadZipDirectory gives
 * each entry a ZipPlace, which CheckZipEntry and WriteZip use later to reach its bytes, so the old
 * archive must stay unchanged until the new one is written. An entry has one of two forms: with
 * `kept` set its bytes stay in the old archive, without it they are in `data`. WriteZip copies the
 * first form and builds headers for the second, gathering the new directory in memory while the
 * local parts go out. ReadZip and ExpandZipEntry run the same steps over bytes held in memory.
 */
#include "archivers/zip_format.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "archivers/deflater.h"
#include "archivers/zip_inflate.h"
#include "archivers/zip_origin.h"
#include "formats/crc.h"
#include "formats/little_endian.h"
#include "formats/zip_layout.h"
#include "text/cp437.h"

namespace orb::archivers {

namespace {

using formats::GetLittle32;
using formats::kZip64Marker;
using formats::PutLittle16;
using formats::PutLittle32;

// Deflated entries need version 2.0 of the format, stored ones 1.0.
constexpr std::uint16_t kNeedsDeflate = 20;
constexpr std::uint16_t kNeedsStore = 10;
// The entry's size and CRC follow its data instead of standing in its local header.
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
// An encrypted entry's check byte depends on that flag, so such an entry keeps it.
constexpr std::uint16_t kFlagEncrypted = 0x0001;
// The name is UTF-8: a name beyond ASCII is otherwise read as code page 437, as DOS wrote it.
constexpr std::uint16_t kFlagUtf8Name = 0x0800;
// Deflate gives at most 258 bytes for two bits: a larger size is a lie not worth the time.
constexpr std::uint64_t kDeflateMostPerByte = 258 * 8 / 2;

// The two flag bits that tell how hard the deflater worked, as unzip -v shows them.
std::uint16_t DeflateFlags(DeflateLevel level) {
  if (level == DeflateLevel::kMaximum) return 0x0002;
  if (level == DeflateLevel::kFast) return 0x0004;
  if (level == DeflateLevel::kSuperFast) return 0x0006;
  // Any other level leaves both bits clear.
  return 0;
}

// A name of UTF-8 that is not ASCII alone: the host's own names on POSIX.
bool IsUtf8BeyondAscii(std::string_view name) {
  bool beyond = false;
  for (std::size_t at = 0; at < name.size();) {
    const text::cp437::Utf8Decoded decoded = text::cp437::DecodeUtf8(name, at);
    // One malformed sequence anywhere settles it, even after valid characters beyond ASCII: the
    // bytes C3 A9 alone give true, but followed by a lone 82 they give false, and the name goes
    // without the UTF-8 flag.
    if (!decoded.code_point) return false;
    beyond = beyond || *decoded.code_point >= 0x80;
    at += decoded.length;
  }
  return beyond;
}

// The format puts the time before the date.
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
  // The compressed size comes from `data`, so an entry with `kept` set must not come here. The
  // casts lose nothing because WriteZip has already refused larger data and longer names.
  PutLittle32(out, static_cast<std::uint32_t>(entry.data.size()));
  PutLittle32(out, entry.size);
  PutLittle16(out, static_cast<std::uint16_t>(entry.name.size()));
  PutLittle16(out, 0);
}

std::string LittleBytes32(std::uint32_t value) {
  std::string bytes;
  PutLittle32(bytes, value);
  return bytes;
}

// Where the entry's local header, data and data descriptor are, when they lie before the central
// directory and the descriptor agrees with the directory.
std::optional<ZipPlace> PlaceOfEntry(ByteSource& archive, const ZipEntry& entry,
                                     std::uint32_t local_at, std::uint32_t compressed,
                                     std::uint32_t directory_at) {
  std::string header;
  // The sum is made in 64 bits: an offset near 0xFFFFFFFF would wrap in 32 and seem to lie before
  // the directory.
  if (std::uint64_t{local_at} + formats::kZipLocalHeaderSize > directory_at ||
      !archive.ReadString(local_at, formats::kZipLocalHeaderSize, header)) {
    return std::nullopt;
  }
  // The data's start is worked out from the local header, not from the directory's record, since
  // the name and extra field may differ in length between the two.
  const std::optional<std::size_t> data_offset = formats::ZipLocalDataOffset(header);
  if (!data_offset) return std::nullopt;
  ZipPlace place;
  place.local_at = local_at;
  place.compressed = compressed;
  place.data_at = std::uint64_t{local_at} + *data_offset;
  place.local_end = place.data_at + compressed;
  if ((entry.flags & kFlagDataDescriptor) != 0) {
    // The descriptor's signature is optional: twelve bytes of CRC and sizes, or sixteen.
    std::string descriptor;
    if (!archive.ReadString(place.local_end, 16, descriptor)) {
      if (!archive.ReadString(place.local_end, 12, descriptor)) return std::nullopt;
      // Padded to sixteen bytes, so that the read at skip + 8 stays inside the string even when
      // the first word equals the signature.
      descriptor += "    ";
    }
    const std::size_t skip = GetLittle32(descriptor, 0) == formats::kZipDescriptorSignature ? 4 : 0;
    if (GetLittle32(descriptor, skip) != entry.crc ||
        GetLittle32(descriptor, skip + 4) != compressed ||
        GetLittle32(descriptor, skip + 8) != entry.size) {
      return std::nullopt;
    }
    place.local_end += 12 + skip;
  }
  // Checked last, when local_end covers the descriptor too. With local_at 100, a data offset of 35
  // and 50 compressed bytes, the data ends at 185, and a descriptor with its signature moves the
  // end to 201.
  if (place.local_end > directory_at) return std::nullopt;
  return place;
}

// The name of an entry whose bytes begin inside another's, such as two directory records of one
// local entry.
std::optional<std::string> AnOverlappingEntry(const std::vector<ZipEntry>& entries) {
  // Pointers are sorted, not entries, so the directory's order is kept. Each entry must have
  // `kept` set by now.
  std::vector<const ZipEntry*> by_place;
  by_place.reserve(entries.size());
  for (const ZipEntry& entry : entries) by_place.push_back(&entry);
  std::sort(by_place.begin(), by_place.end(), [](const ZipEntry* a, const ZipEntry* b) {
    return a->kept->local_at < b->kept->local_at;
  });
  for (std::size_t i = 1; i < by_place.size(); ++i) {
    // Once sorted by start, comparing neighbours is enough, as an overlap between any two entries
    // shows up in some neighbouring pair. Spans 0-100 and 100-180 pass; 0-100 and 60-90 give the
    // name of the second, and so do two records of the same start.
    if (by_place[i]->kept->local_at < by_place[i - 1]->kept->local_end) return by_place[i]->name;
  }
  return std::nullopt;
}

}  // namespace

ZipEntry MakeZipEntry(std::string name, std::string content, DosStamp stamp,
                      std::optional<DeflateLevel> level) {
  ZipEntry entry;
  entry.name = std::move(name);
  const ZipOrigin origin = NewEntryOrigin();
  entry.version_made_by = origin.version_made_by;
  entry.stamp = stamp;
  // The CRC and size describe the file itself, so they must be taken before DeflateInPlace
  // replaces `content` with the deflated bytes.
  entry.crc = formats::Crc32(content);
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
  // Added to the flags, not assigned, because the deflate level's bits may already be there.
  if (IsUtf8BeyondAscii(entry.name)) entry.flags |= kFlagUtf8Name;
  entry.data = std::move(content);
  return entry;
}

std::optional<ZipDirectory> ReadZipDirectory(ByteSource& archive, std::string& error) {
  const std::uint64_t archive_size = archive.size();
  if (archive_size < formats::kZipEndRecordSize) {
    error = "is too short for a ZIP archive";
    return std::nullopt;
  }
  // Only the last kZipEndSearch bytes are read, or the whole archive when it is shorter. What is
  // found in `tail` is relative to it, hence the addition of tail_at below.
  const std::uint64_t tail_at =
      archive_size > formats::kZipEndSearch ? archive_size - formats::kZipEndSearch : 0;
  std::string tail;
  if (!archive.ReadString(tail_at, static_cast<std::size_t>(archive_size - tail_at), tail)) {
    error = "cannot be read";
    return std::nullopt;
  }
  const std::optional<std::size_t> found = formats::FindZipEndRecord(tail);
  if (!found) {
    error = "is no ZIP archive (no end of central directory)";
    return std::nullopt;
  }
  const std::uint64_t end_at = tail_at + *found;
  const formats::ZipEndRecord end =
      formats::ParseZipEndRecord(std::string_view(tail).substr(*found));
  if (end.disk != 0 || end.directory_disk != 0 || end.entries_on_disk != end.entries) {
    error = "is one part of a split ZIP archive";
    return std::nullopt;
  }
  // These values are the format's signs that the real number is in a ZIP64 record. Refusing 0xFFFF
  // entries also lets the 16-bit index below reach its end without wrapping.
  if (end.directory_offset == kZip64Marker || end.entries == 0xFFFF) {
    error = "is a ZIP64 archive";
    return std::nullopt;
  }
  // The directory may end before the end record but not run into it.
  if (std::uint64_t{end.directory_offset} + end.directory_size > end_at) {
    error = "has a damaged central directory";
    return std::nullopt;
  }
  // Refused before the directory is read, so that the size the archive declares cannot make the
  // read below take more memory than this.
  if (end.directory_size > kZipLargestDirectory) {
    error = "has a central directory larger than the " +
            std::to_string(kZipLargestDirectory / 1024) + " KiB this archiver reads";
    return std::nullopt;
  }
  ZipDirectory read;
  read.comment = tail.substr(*found + formats::kZipEndRecordSize, end.comment_length);
  // The tail is let go before the directory is loaded, so that both need not be held at once;
  // clear() alone would keep the string's capacity.
  tail.clear();
  tail.shrink_to_fit();
  std::string directory;
  if (!archive.ReadString(end.directory_offset, end.directory_size, directory)) {
    error = "cannot be read";
    return std::nullopt;
  }

  std::size_t at = 0;
  read.entries.reserve(end.entries);
  for (std::uint16_t index = 0; index < end.entries; ++index) {
    const std::optional<formats::ZipCentralRecord> record =
        formats::ParseZipCentralRecord(directory, at);
    if (!record) {
      error = "has a damaged central directory";
      return std::nullopt;
    }
    ZipEntry entry;
    entry.name = std::string(record->name);
    entry.version_made_by = record->version_made_by;
    entry.version_needed = record->version_needed;
    entry.flags = record->flags;
    entry.method = record->method;
    entry.stamp = {.date = record->date, .time = record->time};
    entry.crc = record->crc;
    entry.size = record->size;
    entry.internal_attributes = record->internal_attributes;
    entry.external_attributes = record->external_attributes;
    // One such field is enough to refuse the whole archive, as its 32 bits hold only the marker
    // and no usable size or offset.
    if (record->compressed == kZip64Marker || record->size == kZip64Marker ||
        record->local_offset == kZip64Marker) {
      error = "is a ZIP64 archive";
      return std::nullopt;
    }
    const std::optional<ZipPlace> place = PlaceOfEntry(archive, entry, record->local_offset,
                                                       record->compressed, end.directory_offset);
    if (!place) {
      error = "has a damaged entry " + entry.name;
      return std::nullopt;
    }
    entry.kept = *place;
    // PlaceOfEntry knows only the local side; the central record's place is filled in here.
    // WriteZip needs both to copy the entry.
    entry.kept->central_at = end.directory_offset + at;
    entry.kept->central_length = static_cast<std::uint32_t>(record->length);
    read.entries.push_back(std::move(entry));
    at += record->length;
  }
  if (const std::optional<std::string> overlapping = AnOverlappingEntry(read.entries)) {
    error = "has overlapping entries (" + *overlapping + ")";
    return std::nullopt;
  }
  return read;
}

bool CheckZipEntry(ByteSource& archive, const ZipEntry& entry, bool& unchecked,
                   std::string& error) {
  unchecked = (entry.flags & kFlagEncrypted) != 0 ||
              (entry.method != kZipStored && entry.method != kZipDeflated);
  if (unchecked) return true;
  // An entry without a place is treated as having no bytes at offset 0.
  const ZipPlace place = entry.kept.value_or(ZipPlace{});
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  bool whole = false;
  if (entry.method == kZipStored) {
    // Stored data is the file itself, so unequal sizes settle the matter before anything is read.
    // The CRC of each piece continues from the one before.
    whole = place.compressed == entry.size &&
            CopyStretch(archive, place.data_at, place.compressed, [&](std::string_view piece) {
              crc = formats::Crc32(piece, crc);
              size += piece.size();
              return true;
            });
  } else if (entry.size <= kDeflateMostPerByte * std::uint64_t{place.compressed}) {
    StretchReader deflated(archive, place.data_at, place.compressed);
    whole = InflatePieces(deflated, entry.size, [&](std::string_view piece) {
      crc = formats::Crc32(piece, crc);
      size += piece.size();
    });
  }
  if (!whole || size != entry.size || crc != entry.crc) {
    error = "has a damaged entry " + entry.name;
    return false;
  }
  return true;
}

std::optional<std::vector<ZipEntry>> ReadZip(std::string_view bytes, std::string& error) {
  StringSource source(bytes);
  std::optional<ZipDirectory> read = ReadZipDirectory(source, error);
  if (!read) return std::nullopt;
  for (ZipEntry& entry : read->entries) {
    // The substring is within `bytes`, since PlaceOfEntry has found that the data ends before the
    // central directory.
    entry.data = std::string(
        bytes.substr(static_cast<std::size_t>(entry.kept->data_at), entry.kept->compressed));
    // The data descriptor is not copied: size and CRC go into the local header instead. An
    // encrypted entry's check byte depends on that flag, so such an entry keeps it.
    if ((entry.flags & kFlagEncrypted) == 0) {
      entry.flags &= static_cast<std::uint16_t>(~kFlagDataDescriptor);
    }
    // From here the entry stands on its own: WriteZip takes it from `data` and needs no old
    // archive.
    entry.kept.reset();
  }
  return std::move(read->entries);
}

bool WriteZip(const std::vector<ZipEntry>& entries, ByteSource* old, std::string_view comment,
              const std::function<bool(std::string_view)>& write, std::string& error) {
  // 0xFFFF is the ZIP64 marker for the count, so 65534 entries are the most.
  if (entries.size() >= 0xFFFF) {
    error = "would hold more entries than a ZIP archive without ZIP64 can";
    return false;
  }
  std::uint64_t written = 0;
  // Taken at once: a directory grown as it fills would hold up to twice its bytes.
  std::size_t directory_room = formats::kZipEndRecordSize + comment.size();
  for (const ZipEntry& entry : entries) {
    directory_room += entry.kept ? entry.kept->central_length
                                 : formats::kZipCentralHeaderSize + entry.name.size();
  }
  std::string directory;
  directory.reserve(directory_room);
  // Each piece of the archive goes through here, which keeps `written` equal to the offset of the
  // next one.
  const auto put = [&](std::string_view bytes) {
    written += bytes.size();
    if (write(bytes)) return true;
    error.clear();  // the writer knows why
    return false;
  };
  const auto too_large = [&] {
    error = "would be too large for a ZIP archive without ZIP64";
    return false;
  };
  for (const ZipEntry& entry : entries) {
    // Checked before the cast, as the offset must fit in 32 bits and stay below the marker.
    if (written >= kZip64Marker) return too_large();
    const auto offset = static_cast<std::uint32_t>(written);
    if (entry.kept) {
      // As it was, but for where its local header now is.
      const ZipPlace& place = *entry.kept;
      if (old == nullptr || !CopyStretch(*old, place.local_at, place.local_end - place.local_at,
                                         [&](std::string_view piece) { return put(piece); })) {
        error.clear();
        return false;
      }
      std::string record;
      if (!old->ReadString(place.central_at, place.central_length, record)) {
        error.clear();
        return false;
      }
      // Four bytes replace four, so the record keeps its length and its other fields. An entry now
      // at offset 420 gets A4 01 00 00.
      record.replace(formats::kZipCentralLocalOffsetAt, 4, LittleBytes32(offset));
      directory += record;
      continue;
    }
    if (entry.data.size() > kZipLargestFile || entry.name.size() > 0xFFFF) return too_large();
    std::string header;
    PutLittle32(header, formats::kZipLocalSignature);
    PutCommonFields(header, entry);
    header += entry.name;
    if (!put(header) || !put(entry.data)) return false;
    // Among entries from ReadZip only encrypted ones can still have this flag.
    if ((entry.flags & kFlagDataDescriptor) != 0) {
      std::string descriptor;
      PutLittle32(descriptor, formats::kZipDescriptorSignature);
      PutLittle32(descriptor, entry.crc);
      PutLittle32(descriptor, static_cast<std::uint32_t>(entry.data.size()));
      PutLittle32(descriptor, entry.size);
      if (!put(descriptor)) return false;
    }

    PutLittle32(directory, formats::kZipCentralSignature);
    PutLittle16(directory, entry.version_made_by);
    PutCommonFields(directory, entry);
    PutLittle16(directory, 0);  // comment length
    PutLittle16(directory, 0);  // disk number
    PutLittle16(directory, entry.internal_attributes);
    PutLittle32(directory, entry.external_attributes);
    PutLittle32(directory, offset);
    directory += entry.name;
  }
  if (written + directory.size() >= kZip64Marker) return too_large();
  const auto directory_offset = static_cast<std::uint32_t>(written);
  // Taken before the end record is appended to the same string, or the size would count that
  // record too.
  const auto directory_size = static_cast<std::uint32_t>(directory.size());
  PutLittle32(directory, formats::kZipEndSignature);
  PutLittle16(directory, 0);  // this disk
  PutLittle16(directory, 0);  // the disk where the directory starts
  PutLittle16(directory, static_cast<std::uint16_t>(entries.size()));
  PutLittle16(directory, static_cast<std::uint16_t>(entries.size()));
  PutLittle32(directory, directory_size);
  PutLittle32(directory, directory_offset);
  PutLittle16(directory, static_cast<std::uint16_t>(comment.size()));
  directory += comment;
  return put(directory);
}

bool WriteZip(const std::vector<ZipEntry>& entries,
              const std::function<bool(std::string_view)>& write, std::string& error) {
  return WriteZip(entries, nullptr, "", write, error);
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
  ZipEntry placed = entry;
  placed.data.clear();
  // The source below holds nothing but the entry's data, so the place starts at offset 0, and
  // CheckZipEntry reads no more of it than data_at and `compressed`.
  placed.kept = ZipPlace{.compressed = static_cast<std::uint32_t>(entry.data.size())};
  StringSource source(entry.data);
  bool unchecked = false;
  if (!CheckZipEntry(source, placed, unchecked, error)) return std::nullopt;
  if (unchecked) {
    error.clear();
    return std::nullopt;
  }
  if (entry.method == kZipStored) return entry.data;
  std::string content;
  StretchReader deflated(source, 0, entry.data.size());
  // A second pass over bytes that have just passed the check, so the result is not looked at
  // again; a damaged entry never gets as far as filling `content`.
  InflatePieces(deflated, entry.size, [&](std::string_view piece) { content += piece; });
  return content;
}

}  // namespace orb::archivers
