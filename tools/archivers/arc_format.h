// The ARC archive format: entries read from an archive by their headers (formats/arc_layout.h)
// and written back, old ones copied as they are. A new entry is stored, packed, squeezed,
// crunched or squashed, whichever is smallest (arc_methods.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/byte_source.h"
#include "archivers/dos_stamp.h"
#include "formats/arc_layout.h"

namespace orb::archivers {

constexpr std::uint8_t kArcOldStored = formats::kArcOldStored;  // a header without the size
constexpr std::uint8_t kArcStored = 2;
constexpr std::uint8_t kArcPacked = 3;
constexpr std::uint8_t kArcSqueezed = 4;
constexpr std::uint8_t kArcCrunched = 8;  // LZW of 9 to 12 bits over the packed runs
constexpr std::uint8_t kArcSquashed = 9;  // LZW of 9 to 13 bits over the file

// The longest name an entry's header holds.
constexpr std::size_t kArcLongestName = 12;
// The largest file an entry holds: its sizes are 32 bits.
constexpr std::uint64_t kArcLargestFile = 0xFFFFFFFFu;

// The most entries read from an archive that is there: they are held while the archive is made,
// some 2 MiB of them at the most.
constexpr std::size_t kArcMostEntries = 16384;

// Where an entry of an archive that is there stands in it: its header and stored bytes, which an
// update copies as they are.
struct ArcPlace {
  std::uint64_t header_at = 0;
  std::uint64_t data_at = 0;
  std::uint32_t stored = 0;
};

struct ArcEntry {
  std::string name;
  std::uint8_t method = kArcStored;
  DosStamp stamp;
  std::uint16_t crc = 0;
  std::uint32_t size = 0;  // of the file
  std::string data;        // as stored
  // Set for an entry of the archive that is there, whose bytes stay in it rather than in `data`.
  std::optional<ArcPlace> kept = std::nullopt;
};

// The entries of an archive that is there, up to its end mark, without their data; nothing,
// with the reason in `error`, for an archive that is no ARC archive, is cut short or holds more
// than kArcMostEntries. Whatever follows the end mark (Ctrl-Z padding) is not read, as arc
// reads it.
std::optional<std::vector<ArcEntry>> ReadArcDirectory(ByteSource& archive, std::string& error);

// The entries of an archive held in memory, each with its data.
std::optional<std::vector<ArcEntry>> ReadArc(std::string_view bytes, std::string& error);

// Gives the bytes of a whole archive of the entries, end mark included, to `write` in pieces: a
// new entry's from its data, one kept from the archive that is there copied from `old` as it
// was. False as soon as `write` returns false or `old` cannot be read.
bool WriteArc(const std::vector<ArcEntry>& entries, ByteSource* old,
              const std::function<bool(std::string_view)>& write);

// An archive of new entries alone.
bool WriteArc(const std::vector<ArcEntry>& entries,
              const std::function<bool(std::string_view)>& write);

// The whole archive in one string.
std::string WriteArc(const std::vector<ArcEntry>& entries);

}  // namespace orb::archivers
