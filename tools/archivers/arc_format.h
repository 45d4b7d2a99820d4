// The ARC archive format. Each entry is a header (the mark 0x1A, the method, a name of up to 12
// characters in 13 bytes, the stored size, the DOS date and time, the CRC-16 of the file and
// its size) and the stored bytes; the archive ends with 0x1A 0x00. A new entry is stored,
// packed, squeezed, crunched or squashed, whichever is smallest (arc_methods.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/dos_stamp.h"

namespace orb::archivers {

constexpr std::uint8_t kArcOldStored = 1;  // a header without the file's size
constexpr std::uint8_t kArcStored = 2;
constexpr std::uint8_t kArcPacked = 3;
constexpr std::uint8_t kArcSqueezed = 4;
constexpr std::uint8_t kArcCrunched = 8;  // LZW of 9 to 12 bits over the packed runs
constexpr std::uint8_t kArcSquashed = 9;  // LZW of 9 to 13 bits over the file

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

// The entries of an archive, up to its end mark; nothing, with the reason in `error`, for bytes
// that are no ARC archive.
std::optional<std::vector<ArcEntry>> ReadArc(std::string_view bytes, std::string& error);

// Gives the bytes of a whole archive of the entries, end mark included, to `write` in pieces;
// false as soon as `write` returns false.
bool WriteArc(const std::vector<ArcEntry>& entries,
              const std::function<bool(std::string_view)>& write);

// The whole archive in one string.
std::string WriteArc(const std::vector<ArcEntry>& entries);

}  // namespace orb::archivers
