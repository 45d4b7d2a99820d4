#include "archivers/arc_methods.h"

#include <array>
#include <utility>

#include "archivers/arc_lzw.h"
#include "archivers/arc_runs.h"
#include "archivers/arc_squeeze.h"

namespace orb::archivers {

namespace {

// A crunched entry starts with its largest code width.
constexpr char kCrunchedMark = static_cast<char>(kCrunchBits);

// Room for the coded bytes is taken up front: only the pages written to take memory, and a
// string grown as it fills would hold its bytes twice on each move.
void Reserve(std::string* out, std::string_view content) {
  if (out != nullptr) out->reserve(content.size() + content.size() / 4 + 16);
}

std::uint64_t CrunchedSize(std::string_view content, std::string* out) {
  Reserve(out, content);
  if (out != nullptr) *out = kCrunchedMark;
  LzwEncoder encoder(kCrunchBits, out);
  PackRuns(content, [&](unsigned char c) { encoder.Put(c); });
  encoder.Finish();
  return 1 + encoder.size();
}

std::uint64_t SquashedSize(std::string_view content, std::string* out) {
  Reserve(out, content);
  LzwEncoder encoder(kSquashBits, out);
  for (const char c : content) encoder.Put(static_cast<unsigned char>(c));
  encoder.Finish();
  return encoder.size();
}

}  // namespace

ArcEntry MakeArcEntry(std::string name, std::string_view content, DosStamp stamp,
                      ArcChoice choice) {
  ArcEntry entry;
  entry.name = std::move(name);
  entry.stamp = stamp;
  entry.crc = ArcCrc16(content);
  entry.size = static_cast<std::uint32_t>(content.size());
  if (content.empty()) {
    entry.method = kArcStored;
    return entry;
  }
  // The LZW method likely to win is coded at once and kept; the others are only measured, so
  // that no more than one coded copy of the file is held.
  const bool squash = choice == ArcChoice::kUpToSquashing;
  std::string lzw;
  const std::uint64_t kept_size =
      squash ? SquashedSize(content, &lzw) : CrunchedSize(content, &lzw);
  const ByteCounts counts = CountPackedBytes(content);
  std::uint64_t packed_size = 0;
  for (const std::uint64_t count : counts) packed_size += count;
  const std::array<std::pair<std::uint8_t, std::uint64_t>, 5> sizes = {{
      {kArcStored, content.size()},
      {kArcPacked, packed_size},
      {kArcSqueezed, SqueezedSize(counts)},
      {kArcCrunched, squash ? CrunchedSize(content, nullptr) : kept_size},
      {kArcSquashed, squash ? kept_size : UINT64_MAX},
  }};
  std::pair<std::uint8_t, std::uint64_t> best = sizes[0];
  for (const auto& size : sizes) {
    if (size.second < best.second) best = size;
  }
  entry.method = best.first;
  switch (best.first) {
    case kArcStored:
      entry.data = std::string(content);
      break;
    case kArcPacked:
      entry.data = PackRuns(content);
      break;
    case kArcSqueezed:
      entry.data = Squeeze(content);
      break;
    case kArcCrunched:
      if (squash) {
        lzw.clear();
        lzw.shrink_to_fit();
        CrunchedSize(content, &lzw);
      }
      entry.data = std::move(lzw);
      break;
    default:
      entry.data = std::move(lzw);
      break;
  }
  return entry;
}

std::optional<std::string> ExpandArcEntry(const ArcEntry& entry, std::string& error) {
  const std::size_t limit = entry.size;
  std::optional<std::string> content;
  switch (entry.method) {
    case kArcOldStored:
    case kArcStored:
      content = entry.data;
      break;
    case kArcPacked:
      content = UnpackRuns(entry.data, limit);
      break;
    case kArcSqueezed:
      content = Unsqueeze(entry.data, limit);
      break;
    case kArcCrunched: {
      if (entry.data.empty() || entry.data[0] != kCrunchedMark) break;
      std::string out;
      RunUnpacker unpacker(out, limit);
      if (LzwDecode(std::string_view(entry.data).substr(1), kCrunchBits,
                    [&](unsigned char c) { return unpacker.Put(c); })) {
        content = std::move(out);
      }
      break;
    }
    case kArcSquashed:
      content = LzwDecode(entry.data, kSquashBits, limit);
      break;
    default:
      error.clear();
      return std::nullopt;
  }
  if (!content || content->size() != entry.size || ArcCrc16(*content) != entry.crc) {
    error = "is damaged: " + entry.name + " does not unpack to its size and CRC";
    return std::nullopt;
  }
  return content;
}

}  // namespace orb::archivers
