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

std::uint64_t SquashedSize(std::string_view content, std::string* out, LzwClearRule rule) {
  Reserve(out, content);
  LzwEncoder encoder(kSquashBits, out, rule);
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
  entry.crc = formats::ArcCrc16(content);
  entry.size = static_cast<std::uint32_t>(content.size());
  if (content.empty()) {
    entry.method = kArcStored;
    return entry;
  }
  // The LZW coding likely to win is coded at once and kept; the others are only measured, so
  // that no more than one coded copy of the file is held.
  const bool squash = choice == ArcChoice::kUpToSquashing;
  std::string lzw;
  const std::uint64_t kept_size =
      squash ? SquashedSize(content, &lzw, kSquashClearRules[0]) : CrunchedSize(content, &lzw);
  const std::uint64_t other_squash_size =
      squash ? SquashedSize(content, nullptr, kSquashClearRules[1]) : UINT64_MAX;
  const ByteCounts counts = CountPackedBytes(content);
  std::uint64_t packed_size = 0;
  for (const std::uint64_t count : counts) packed_size += count;
  // The second squashing rule is a method of its own here, the earlier winning a tie.
  constexpr std::uint8_t kOtherSquash = 0xFF;
  const std::array<std::pair<std::uint8_t, std::uint64_t>, 6> sizes = {{
      {kArcStored, content.size()},
      {kArcPacked, packed_size},
      {kArcSqueezed, SqueezedSize(counts)},
      {kArcCrunched, squash ? CrunchedSize(content, nullptr) : kept_size},
      {kArcSquashed, squash ? kept_size : UINT64_MAX},
      {kOtherSquash, other_squash_size},
  }};
  std::pair<std::uint8_t, std::uint64_t> best = sizes[0];
  for (const auto& size : sizes) {
    if (size.second < best.second) best = size;
  }
  entry.method = best.first == kOtherSquash ? kArcSquashed : best.first;
  const auto code_again = [&](auto&& code) {
    lzw.clear();
    lzw.shrink_to_fit();
    code();
    entry.data = std::move(lzw);
  };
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
        code_again([&] { CrunchedSize(content, &lzw); });
      } else {
        entry.data = std::move(lzw);
      }
      break;
    case kOtherSquash:
      code_again([&] { SquashedSize(content, &lzw, kSquashClearRules[1]); });
      break;
    default:
      entry.data = std::move(lzw);
      break;
  }
  return entry;
}

namespace {

// Unpacks what `data` reads by the method into `out`; false when it is damaged. Nothing is done,
// `known` false, for a method this reader does not know.
bool UnpackArcData(StretchReader& data, std::uint8_t method, UnpackedBytes& out, bool& known) {
  known = true;
  switch (method) {
    case kArcOldStored:
    case kArcStored:
      for (std::string_view piece = data.NextPiece(); !piece.empty(); piece = data.NextPiece()) {
        if (!out.Append(piece)) return false;
      }
      return true;
    case kArcPacked: {
      RunUnpacker unpacker(out);
      for (std::string_view piece = data.NextPiece(); !piece.empty(); piece = data.NextPiece()) {
        for (const char c : piece) {
          if (!unpacker.Put(static_cast<unsigned char>(c))) return false;
        }
      }
      return true;
    }
    case kArcSqueezed:
      return Unsqueeze(data, out);
    case kArcCrunched: {
      unsigned char mark = 0;
      if (data.Read(&mark, 1) != 1 || mark != static_cast<unsigned char>(kCrunchedMark)) {
        return false;
      }
      RunUnpacker unpacker(out);
      return LzwDecode(data, kCrunchBits, [&](unsigned char c) { return unpacker.Put(c); });
    }
    case kArcSquashed:
      return LzwDecode(data, kSquashBits, [&](unsigned char c) { return out.Put(c); });
    default:
      known = false;
      return true;
  }
}

// Unpacks the entry's stored bytes at `data_at` in `archive`, its bytes going to `kept` when
// given; false, with the reason in `error`, when it does not unpack to its size and CRC.
bool UnpackArcEntry(ByteSource& archive, std::uint64_t data_at, std::uint32_t stored,
                    const ArcEntry& entry, bool& unchecked, std::string* kept, std::string& error) {
  StretchReader data(archive, data_at, stored);
  UnpackedBytes out(entry.size, kept);
  bool known = true;
  const bool whole = UnpackArcData(data, entry.method, out, known);
  unchecked = !known;
  if (unchecked) return true;
  // An entry encrypted by arc's -g is marked nowhere: it shows only by failing its CRC.
  if (!whole || data.failed() || out.size() != entry.size || out.crc() != entry.crc) {
    error = "is damaged or encrypted: " + entry.name + " does not unpack to its size and CRC";
    return false;
  }
  return true;
}

}  // namespace

bool CheckArcEntry(ByteSource& archive, const ArcEntry& entry, bool& unchecked,
                   std::string& error) {
  const ArcPlace place = entry.kept.value_or(ArcPlace{});
  return UnpackArcEntry(archive, place.data_at, place.stored, entry, unchecked, nullptr, error);
}

std::optional<std::string> ExpandArcEntry(const ArcEntry& entry, std::string& error) {
  StringSource source(entry.data);
  std::string content;
  bool unchecked = false;
  if (!UnpackArcEntry(source, 0, static_cast<std::uint32_t>(entry.data.size()), entry, unchecked,
                      &content, error)) {
    return std::nullopt;
  }
  if (unchecked) {
    error.clear();
    return std::nullopt;
  }
  return content;
}

}  // namespace orb::archivers
