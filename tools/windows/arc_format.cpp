/*
 * Turns files into ARC entries and converts a list of entries to and from the bytes of an archive,
 * all in memory. MakeArcEntry takes the CRC of a file's content and keeps either that content or
 * the output of PackRuns; WriteArc and ReadArc then carry the stored bytes along untouched.
 * Nothing is unpacked here and the CRC is not compared with the data, so entries of other methods
 * pass through a load and a rewrite with their stored bytes unchanged.
 */
#include "windows/arc_format.h"

#include <array>
#include <utility>

#include "windows/little_endian.h"

namespace orb::archivers {

namespace {

constexpr char kArcMark = 0x1A;
constexpr unsigned char kRunMark = 0x90;
constexpr std::size_t kNameField = 13;
// Mark, method, name, stored size, date, time, CRC; and, but for the oldest method, the size.
constexpr std::size_t kOldHeaderSize = 2 + kNameField + 4 + 2 + 2 + 2;
constexpr std::size_t kHeaderSize = kOldHeaderSize + 4;
// A run is written as the byte and then 0x90 with the run's whole length: at most 255.
constexpr std::size_t kLongestRun = 255;
// Three bytes in a row take as much room written out as packed.
constexpr std::size_t kShortestPackedRun = 4;

// Each element is the CRC of the one byte that equals its index, worked out a bit at a time from
// the low end: index 1 gives 0xC0C1.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t index = 0; index < table.size(); ++index) {
    auto crc = static_cast<std::uint16_t>(index);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                           : static_cast<std::uint16_t>(crc >> 1);
    }
    table[index] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t ArcCrc16(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc = static_cast<std::uint16_t>((crc >> 8) ^
                                     kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF]);
  }
  return crc;
}

// Works greedily from left to right: 300 letters A become a run of 255 and one of 45, six bytes in
// all, each run opening with its own A.
std::string PackRuns(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  for (std::size_t at = 0; at < content.size();) {
    const char c = content[at];
    std::size_t run = 1;
    while (at + run < content.size() && content[at + run] == c && run < kLongestRun) ++run;
    at += run;
    // Tested before the run length, since a bare 0x90 would be read as a run mark; three of them
    // grow to six bytes.
    if (static_cast<unsigned char>(c) == kRunMark) {
      // An unpacker repeats the last byte it wrote out, and a stuffed 0x90 is none: each one
      // stands alone.
      for (std::size_t i = 0; i < run; ++i) out += {static_cast<char>(kRunMark), '\0'};
    } else if (run >= kShortestPackedRun) {
      out += {c, static_cast<char>(kRunMark), static_cast<char>(run)};
    } else {
      out.append(run, c);
    }
  }
  return out;
}

ArcEntry MakeArcEntry(std::string name, std::string_view content, DosStamp stamp) {
  ArcEntry entry;
  entry.name = std::move(name);
  entry.stamp = stamp;
  entry.crc = ArcCrc16(content);
  // The cast keeps the low 32 bits, so the caller must hold the content to kArcLargestFile.
  entry.size = static_cast<std::uint32_t>(content.size());
  std::string packed = PackRuns(content);
  // On a tie, and so for an empty file, the content is kept as it is.
  if (packed.size() < content.size()) {
    entry.method = kArcPacked;
    entry.data = std::move(packed);
  } else {
    entry.method = kArcStored;
    entry.data = std::string(content);
  }
  return entry;
}

std::optional<std::vector<ArcEntry>> ReadArc(std::string_view bytes, std::string& error) {
  std::vector<ArcEntry> entries;
  std::size_t at = 0;
  while (true) {
    // Running out of bytes before the end mark is an error too; the message names the last entry
    // that was read whole.
    if (at + 2 > bytes.size() || bytes[at] != kArcMark) {
      error = entries.empty() ? "is no ARC archive" : "is damaged after " + entries.back().name;
      return std::nullopt;
    }
    const auto method = static_cast<std::uint8_t>(bytes[at + 1]);
    // Bytes after the end mark are ignored.
    if (method == 0) return entries;
    const std::size_t header = method == kArcOldStored ? kOldHeaderSize : kHeaderSize;
    if (at + header > bytes.size()) {
      error = "is damaged: a header is cut short";
      return std::nullopt;
    }
    ArcEntry entry;
    entry.method = method;
    const std::string_view field = bytes.substr(at + 2, kNameField);
    entry.name = std::string(field.substr(0, field.find('\0')));
    const std::size_t numbers = at + 2 + kNameField;
    const std::uint32_t stored_size = GetLittle32(bytes, numbers);
    entry.stamp = {.date = GetLittle16(bytes, numbers + 4),
                   .time = GetLittle16(bytes, numbers + 6)};
    entry.crc = GetLittle16(bytes, numbers + 8);
    entry.size = method == kArcOldStored ? stored_size : GetLittle32(bytes, numbers + 10);
    // The header is known to fit, so this subtraction cannot wrap; adding stored_size to `at`
    // first could, where size_t has 32 bits.
    if (stored_size > bytes.size() - at - header) {
      error = "is damaged: " + entry.name + " is cut short";
      return std::nullopt;
    }
    entry.data = std::string(bytes.substr(at + header, stored_size));
    at += header + stored_size;
    entries.push_back(std::move(entry));
  }
}

std::string WriteArc(const std::vector<ArcEntry>& entries) {
  std::string out;
  for (const ArcEntry& entry : entries) {
    out += kArcMark;
    out += static_cast<char>(entry.method);
    // Cut to 12 characters so that the 13th byte is always the zero that ends the name.
    std::string name = entry.name.substr(0, kArcLongestName);
    name.resize(kNameField, '\0');
    out += name;
    PutLittle32(out, static_cast<std::uint32_t>(entry.data.size()));
    PutLittle16(out, entry.stamp.date);
    PutLittle16(out, entry.stamp.time);
    PutLittle16(out, entry.crc);
    if (entry.method != kArcOldStored) PutLittle32(out, entry.size);
    out += entry.data;
  }
  out += {kArcMark, '\0'};
  return out;
}

}  // namespace orb::archivers
