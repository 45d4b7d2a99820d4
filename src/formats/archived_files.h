// What a ZIP or ARC archive says of the files it holds, read from its bytes: the archive forms
// of the DOS archivers, so that a run can see for itself whether an archiver made a whole one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orb::formats {

// One file as an archive records it: its name (without any folder) and the size and CRC of
// its bytes before compression.
struct ArchivedFile {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;  // CRC-32 for ZIP, CRC-16/ARC for ARC
};

// The files of a whole ZIP archive, from its central directory. Nothing for bytes that are no
// whole archive: no end record, a directory or an entry's data past the end of the bytes, a
// local header that does not agree. ZIP64 archives are not read.
std::optional<std::vector<ArchivedFile>> ZipFiles(std::string_view bytes);

// The files of a whole ARC archive, header by header up to its end mark. Nothing for bytes that
// are no whole archive: a header or its data cut short, no end mark.
std::optional<std::vector<ArchivedFile>> ArcFiles(std::string_view bytes);

}  // namespace orb::formats
