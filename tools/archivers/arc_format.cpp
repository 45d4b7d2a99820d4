#include "archivers/arc_format.h"

#include <array>
#include <utility>

#include "archivers/little_endian.h"

namespace orb::archivers {

namespace {

constexpr char kArcMark = 0x1A;
constexpr std::size_t kNameField = 13;
// Mark, method, name, stored size, date, time, CRC; and, but for the oldest method, the size.
constexpr std::size_t kOldHeaderSize = 2 + kNameField + 4 + 2 + 2 + 2;
constexpr std::size_t kHeaderSize = kOldHeaderSize + 4;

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

std::uint16_t ArcCrc16(std::string_view bytes, std::uint16_t crc) {
  for (const char c : bytes) {
    crc = static_cast<std::uint16_t>((crc >> 8) ^
                                     kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF]);
  }
  return crc;
}

std::optional<std::vector<ArcEntry>> ReadArcDirectory(ByteSource& archive, std::string& error) {
  std::vector<ArcEntry> entries;
  std::uint64_t at = 0;
  std::string header;
  while (true) {
    if (!archive.ReadString(at, 2, header) || header[0] != kArcMark) {
      error = entries.empty() ? "is no ARC archive" : "is damaged after " + entries.back().name;
      return std::nullopt;
    }
    const auto method = static_cast<std::uint8_t>(header[1]);
    if (method == 0) return entries;
    if (entries.size() == kArcMostEntries) {
      error = "holds more entries than the 65535 this archiver reads";
      return std::nullopt;
    }
    const std::size_t header_size = method == kArcOldStored ? kOldHeaderSize : kHeaderSize;
    if (!archive.ReadString(at, header_size, header)) {
      error = "is damaged: a header is cut short";
      return std::nullopt;
    }
    ArcEntry entry;
    entry.method = method;
    const std::string_view field = std::string_view(header).substr(2, kNameField);
    entry.name = std::string(field.substr(0, field.find('\0')));
    const std::size_t numbers = 2 + kNameField;
    const std::uint32_t stored = GetLittle32(header, numbers);
    entry.stamp = {.date = GetLittle16(header, numbers + 4),
                   .time = GetLittle16(header, numbers + 6)};
    entry.crc = GetLittle16(header, numbers + 8);
    entry.size = method == kArcOldStored ? stored : GetLittle32(header, numbers + 10);
    const std::uint64_t data_at = at + header_size;
    if (stored > archive.size() - data_at) {
      error = "is damaged: " + entry.name + " is cut short";
      return std::nullopt;
    }
    entry.kept = ArcPlace{.header_at = at, .data_at = data_at, .stored = stored};
    at = data_at + stored;
    entries.push_back(std::move(entry));
  }
}

std::optional<std::vector<ArcEntry>> ReadArc(std::string_view bytes, std::string& error) {
  StringSource source(bytes);
  std::optional<std::vector<ArcEntry>> entries = ReadArcDirectory(source, error);
  if (!entries) return std::nullopt;
  for (ArcEntry& entry : *entries) {
    entry.data = std::string(
        bytes.substr(static_cast<std::size_t>(entry.kept->data_at), entry.kept->stored));
    entry.kept.reset();
  }
  return entries;
}

bool WriteArc(const std::vector<ArcEntry>& entries, ByteSource* old,
              const std::function<bool(std::string_view)>& write) {
  for (const ArcEntry& entry : entries) {
    if (entry.kept) {
      const ArcPlace& place = *entry.kept;
      if (old == nullptr || !CopyStretch(*old, place.header_at,
                                         place.data_at - place.header_at + place.stored, write)) {
        return false;
      }
      continue;
    }
    std::string header;
    header += kArcMark;
    header += static_cast<char>(entry.method);
    std::string name = entry.name.substr(0, kArcLongestName);
    name.resize(kNameField, '\0');
    header += name;
    PutLittle32(header, static_cast<std::uint32_t>(entry.data.size()));
    PutLittle16(header, entry.stamp.date);
    PutLittle16(header, entry.stamp.time);
    PutLittle16(header, entry.crc);
    if (entry.method != kArcOldStored) PutLittle32(header, entry.size);
    if (!write(header) || !write(entry.data)) return false;
  }
  return write(std::string_view("\x1A\0", 2));
}

bool WriteArc(const std::vector<ArcEntry>& entries,
              const std::function<bool(std::string_view)>& write) {
  return WriteArc(entries, nullptr, write);
}

std::string WriteArc(const std::vector<ArcEntry>& entries) {
  std::string out;
  WriteArc(entries, [&](std::string_view bytes) {
    out += bytes;
    return true;
  });
  return out;
}

}  // namespace orb::archivers
