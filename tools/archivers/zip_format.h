// The ZIP archive format: entries read from an archive's bytes, new entries deflated
// (deflater.h), and the bytes of a whole archive (local headers, data, central directory).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/deflater.h"
#include "archivers/dos_stamp.h"

namespace orb::archivers {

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
};

constexpr std::uint16_t kZipStored = 0;
constexpr std::uint16_t kZipDeflated = 8;

// The largest file an entry holds without the ZIP64 extensions, which are not written here.
constexpr std::uint64_t kZipLargestFile = 0xFFFFFFFEu;

// A file as a new entry: deflated at `level`, or stored when there is no level (-e0) or
// deflating would not make it smaller. The file must be at most kZipLargestFile bytes.
ZipEntry MakeZipEntry(std::string name, std::string content, DosStamp stamp,
                      std::optional<DeflateLevel> level);

// The entries of an archive, in the order of its central directory; nothing, with the reason
// in `error`, for bytes that are no ZIP archive this writer can update.
std::optional<std::vector<ZipEntry>> ReadZip(std::string_view bytes, std::string& error);

// Gives the bytes of a whole archive of the entries to `write` in pieces; false, with the reason
// in `error`, when they are too many or too large for an archive without ZIP64, and with `error`
// empty when `write` returned false.
bool WriteZip(const std::vector<ZipEntry>& entries,
              const std::function<bool(std::string_view)>& write, std::string& error);

// The whole archive in one string.
std::optional<std::string> WriteZip(const std::vector<ZipEntry>& entries, std::string& error);

// The file an entry holds, checked against its size and CRC; nothing, with the reason in
// `error`, when it is damaged. An entry this reader cannot unpack (encrypted, or of a method
// but stored and deflated) gives nothing and an empty `error`.
std::optional<std::string> ExpandZipEntry(const ZipEntry& entry, std::string& error);

}  // namespace orb::archivers
