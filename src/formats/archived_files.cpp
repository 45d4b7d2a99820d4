/*
 * Lists the files of a ZIP or ARC archive, checking offsets and lengths against the bytes before
 * it follows them. ZipFiles goes from the end record to the central directory and from there to
 * each local header, while ArcFiles walks the entries from the front. Either gives up the whole
 * list at the first misfit, so a caller never gets part of one.
 */
#include "formats/archived_files.h"

#include <cstddef>

#include "formats/arc_layout.h"
#include "formats/zip_layout.h"

namespace orb::formats {

namespace {

// The name without the folders an archiver may have kept.
std::string LastPart(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// True when the entry's local header is where the directory says and its data ends before the
// directory starts.
bool LocalEntryFits(std::string_view bytes, const ZipCentralRecord& record,
                    std::size_t directory_start) {
  // Counted in 64 bits: a 32-bit size would wrap past an offset near 4 GiB.
  if (std::uint64_t{record.local_offset} + kZipLocalHeaderSize > directory_start) return false;
  // The check above, with the caller's check of the directory, keeps local_offset inside the
  // bytes; past their end substr would throw.
  const std::optional<std::size_t> data = ZipLocalDataOffset(bytes.substr(record.local_offset));
  return data && std::uint64_t{record.local_offset} + *data + record.compressed <= directory_start;
}

}  // namespace

std::optional<std::vector<ArchivedFile>> ZipFiles(std::string_view bytes) {
  const std::optional<std::size_t> end = FindZipEndRecord(bytes);
  if (!end) return std::nullopt;
  const ZipEndRecord record = ParseZipEndRecord(bytes.substr(*end));
  if (std::uint64_t{record.directory_offset} + record.directory_size > *end) return std::nullopt;
  const std::string_view directory = bytes.substr(record.directory_offset, record.directory_size);
  std::vector<ArchivedFile> files;
  std::size_t at = 0;
  for (std::uint32_t entry = 0; entry < record.entries; ++entry) {
    const std::optional<ZipCentralRecord> central = ParseZipCentralRecord(directory, at);
    if (!central || !LocalEntryFits(bytes, *central, record.directory_offset)) {
      return std::nullopt;
    }
    files.push_back({LastPart(central->name), central->size, central->crc});
    at += central->length;
  }
  return files;
}

std::optional<std::vector<ArchivedFile>> ArcFiles(std::string_view bytes) {
  std::vector<ArchivedFile> files;
  std::size_t at = 0;
  while (true) {
    // The check on stored below keeps this position from passing the end. Exactly at the end the
    // view is empty and has no mark, so an archive without its end mark is refused.
    const std::optional<std::uint8_t> method = ArcHeaderMethod(bytes.substr(at));
    if (!method) return std::nullopt;
    if (*method == kArcEnd) return files;
    const std::size_t header_size = ArcHeaderSize(*method);
    if (bytes.size() - at < header_size) return std::nullopt;
    const ArcHeader header = ParseArcHeader(bytes.substr(at, header_size));
    if (header.stored > bytes.size() - at - header_size) return std::nullopt;
    files.push_back({LastPart(header.name), header.size, header.crc});
    // An entry at 0 with 100 stored bytes puts the next at 129, or at 125 with the oldest method's
    // shorter header.
    at += header_size + header.stored;
  }
}

}  // namespace orb::formats
