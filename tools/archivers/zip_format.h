// The ZIP archive format: the entries of an archive that is there, found through its central
// directory and checked by unpacking them a piece at a time; new entries deflated (deflater.h);
// and the bytes of a whole archive, whose old entries are copied as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/byte_source.h"
#include "archivers/deflater.h"
#include "archivers/dos_stamp.h"

namespace orb::archivers {

// Where an entry of an archive that is there stands in it: its central record, and its local
// header, data and data descriptor, which an update copies as they are.
struct ZipPlace {
  std::uint64_t central_at = 0;
  std::uint32_t central_length = 0;
  std::uint64_t local_at = 0;
  std::uint64_t data_at = 0;
  std::uint32_t compressed = 0;
  std::uint64_t local_end = 0;  // after the data and its descriptor
};

struct ZipEntry {
  std::string name;
  std::uint16_t version_made_by = 0;
  std::uint16_t version_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  DosStamp stamp;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;  // of the file
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::string data;  // as stored: compressed, or encrypted for an entry that is
  // Set for an entry of the archive that is there, whose bytes stay in it rather than in `data`.
  std::optional<ZipPlace> kept = std::nullopt;
};

// The entries of an archive that is there, in the order of its central directory, with their
// places, and the archive's comment.
struct ZipDirectory {
  std::vector<ZipEntry> entries;
  std::string comment;
};

constexpr std::uint16_t kZipStored = 0;
constexpr std::uint16_t kZipDeflated = 8;

// The largest file an entry holds without the ZIP64 extensions, which are not written here.
constexpr std::uint64_t kZipLargestFile = 0xFFFFFFFEu;

// A file as a new entry: deflated at `level`, or stored when there is no level (-e0) or
// deflating would not make it smaller. The file must be at most kZipLargestFile bytes.
ZipEntry MakeZipEntry(std::string name, std::string content, DosStamp stamp,
                      std::optional<DeflateLevel> level);

// The largest central directory read: its entries are held while the archive is made. A
// directory of more is refused.
constexpr std::uint32_t kZipLargestDirectory = 512 * 1024;

// The entries of an archive that is there, without their data; nothing, with the reason in
// `error`, for an archive that this writer cannot update: no ZIP archive, one part of a split
// one, ZIP64, a directory too large, an entry outside the archive or overlapping another. The
// end record is found as formats::FindZipEndRecord finds it, Ctrl-Z padding after it read past.
std::optional<ZipDirectory> ReadZipDirectory(ByteSource& archive, std::string& error);

// Whether the entry of the archive unpacks to its size and CRC, unpacked a piece at a time; false,
// with the reason in `error`, when it does not. An entry this reader cannot unpack (encrypted,
// or of a method but stored and deflated) is true, with `unchecked` set.
bool CheckZipEntry(ByteSource& archive, const ZipEntry& entry, bool& unchecked, std::string& error);

// The entries of an archive held in memory, each with its data; nothing, with the reason in
// `error`, as ReadZipDirectory refuses one.
std::optional<std::vector<ZipEntry>> ReadZip(std::string_view bytes, std::string& error);

// Gives the bytes of a whole archive of the entries to `write` in pieces: a new entry's from
// its data, an entry kept from the archive that is there copied from `old` as it was, and
// `comment` as the archive's. False, with the reason in `error`, when they are too many or too
// large for an archive without ZIP64, and with `error` empty when `write` returned false or
// `old` could not be read.
bool WriteZip(const std::vector<ZipEntry>& entries, ByteSource* old, std::string_view comment,
              const std::function<bool(std::string_view)>& write, std::string& error);

// An archive of new entries alone, without a comment.
bool WriteZip(const std::vector<ZipEntry>& entries,
              const std::function<bool(std::string_view)>& write, std::string& error);

// The whole archive in one string.
std::optional<std::string> WriteZip(const std::vector<ZipEntry>& entries, std::string& error);

// The file an entry holds, checked against its size and CRC; nothing, with the reason in
// `error`, when it is damaged. An entry this reader cannot unpack (encrypted, or of a method
// but stored and deflated) gives nothing and an empty `error`.
std::optional<std::string> ExpandZipEntry(const ZipEntry& entry, std::string& error);

}  // namespace orb::archivers
