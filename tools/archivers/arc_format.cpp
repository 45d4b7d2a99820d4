/*
 * Walks an archive header by header to list its entries, and writes a list of entries out again as
 * an archive. A listed entry holds in `kept` only where its bytes stand, so rewriting it needs the
 * same archive as `old`; reading from memory fills `data` and drops `kept` instead. That field
 * decides, entry by entry, whether writing copies old bytes or builds a new header.
 */
#include "archivers/arc_format.h"

#include <utility>

namespace orb::archivers {

std::optional<std::vector<ArcEntry>> ReadArcDirectory(ByteSource& archive, std::string& error) {
  std::vector<ArcEntry> entries;
  std::uint64_t at = 0;
  std::string bytes;
  while (true) {
    // Only the header's start is read at first: it gives the method, which marks the end or sets
    // the full header's length.
    archive.ReadString(at, formats::kArcHeaderStart, bytes);
    const std::optional<std::uint8_t> method = formats::ArcHeaderMethod(bytes);
    if (!method) {
      error = entries.empty() ? "is no ARC archive" : "is damaged after " + entries.back().name;
      return std::nullopt;
    }
    if (*method == formats::kArcEnd) return entries;
    // Tested after the end mark, so an archive of exactly kArcMostEntries entries still reads.
    if (entries.size() == kArcMostEntries) {
      error =
          "holds more entries than the " + std::to_string(kArcMostEntries) + " this archiver reads";
      return std::nullopt;
    }
    const std::size_t header_size = formats::ArcHeaderSize(*method);
    if (!archive.ReadString(at, header_size, bytes)) {
      error = "is damaged: a header is cut short";
      return std::nullopt;
    }
    const formats::ArcHeader header = formats::ParseArcHeader(bytes);
    ArcEntry entry;
    entry.name = header.name;
    entry.method = header.method;
    entry.stamp = {.date = header.date, .time = header.time};
    entry.crc = header.crc;
    entry.size = header.size;
    const std::uint64_t data_at = at + header_size;
    // The header was read whole, so data_at is not past the archive's end and the subtraction
    // cannot wrap.
    if (header.stored > archive.size() - data_at) {
      error = "is damaged: " + entry.name + " is cut short";
      return std::nullopt;
    }
    entry.kept = ArcPlace{.header_at = at, .data_at = data_at, .stored = header.stored};
    at = data_at + header.stored;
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
    // With `kept` empty, WriteArc takes the entry as new and writes it from `data`.
    entry.kept.reset();
  }
  return entries;
}

bool WriteArc(const std::vector<ArcEntry>& entries, ByteSource* old,
              const std::function<bool(std::string_view)>& write) {
  for (const ArcEntry& entry : entries) {
    if (entry.kept) {
      // Header and data are copied as one stretch: header_at 100, data_at 129 and stored 50 copy
      // 79 bytes from 100.
      const ArcPlace& place = *entry.kept;
      if (old == nullptr || !CopyStretch(*old, place.header_at,
                                         place.data_at - place.header_at + place.stored, write)) {
        return false;
      }
      continue;
    }
    const std::string header =
        formats::ArcHeaderBytes({.method = entry.method,
                                 .name = entry.name,
                                 .stored = static_cast<std::uint32_t>(entry.data.size()),
                                 .date = entry.stamp.date,
                                 .time = entry.stamp.time,
                                 .crc = entry.crc,
                                 .size = entry.size});
    if (!write(header) || !write(entry.data)) return false;
  }
  // The length is given because a view made from the bare literal would stop before its zero byte.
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
