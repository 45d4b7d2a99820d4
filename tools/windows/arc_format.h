// The ARC archive format, in memory. Each entry is a header (the mark 0x1A, the method, a name
// of up to 12 characters in 13 bytes, the stored size, the DOS date and time, the CRC-16 of the
// file and its size) and the stored bytes; the archive ends with 0x1A 0x00. New entries are
// stored as they are or packed (runs of a byte as the byte, 0x90 and the count), whichever is
// smaller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows/dos_stamp.h"

namespace orb::archivers {

constexpr std::uint8_t kArcOldStored = 1;  // a header without the file's size
constexpr std::uint8_t kArcStored = 2;
constexpr std::uint8_t kArcPacked = 3;

// The longest name an entry's header holds.
constexpr std::size_t kArcLongestName = 12;
// The largest file an entry holds: its sizes are 32 bits.
constexpr std::uint64_t kArcLargestFile = 0xFFFFFFFFu;

struct ArcEntry {
  std::string name;
  std::uint8_t method = kArcStored;
  DosStamp stamp;
  std::uint16_t crc = 0;
  std::uint32_t size = 0;  // of the file
  std::string data;        // as stored
};

// The CRC of ARC: polynomial 0x8005 taken bit-reversed (0xA001), starting from 0.
std::uint16_t ArcCrc16(std::string_view bytes);

// Runs of three or more bytes as the byte, 0x90 and the run's length; 0x90 itself as 0x90 0x00.
std::string PackRuns(std::string_view content);

// A file as a new entry: packed when that is smaller, else stored. `name` has at most
// kArcLongestName characters, and the file at most kArcLargestFile bytes.
ArcEntry MakeArcEntry(std::string name, std::string_view content, DosStamp stamp);

// The entries of an archive, up to its end mark; nothing, with the reason in `error`, for bytes
// that are no ARC archive.
std::optional<std::vector<ArcEntry>> ReadArc(std::string_view bytes, std::string& error);

// A whole archive of the entries, end mark included.
std::string WriteArc(const std::vector<ArcEntry>& entries);

}  // namespace orb::archivers
