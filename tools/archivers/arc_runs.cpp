#include "archivers/arc_runs.h"

namespace orb::archivers {

std::string PackRuns(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  PackRuns(content, [&](unsigned char c) { out += static_cast<char>(c); });
  return out;
}

bool RunUnpacker::Put(unsigned char c) {
  if (!in_run_) {
    if (c == kRunMark) {
      in_run_ = true;
      return true;
    }
    last_ = c;
    return out_.Put(c);
  }
  in_run_ = false;
  // A stuffed mark is no byte to repeat: the one before it stays the last.
  if (c == 0) return out_.Put(kRunMark);
  return last_ && out_.Repeat(*last_, c - 1U);
}

std::optional<std::string> UnpackRuns(std::string_view packed, std::size_t limit) {
  std::string out;
  UnpackedBytes unpacked(limit, &out);
  RunUnpacker unpacker(unpacked);
  for (const char c : packed) {
    if (!unpacker.Put(static_cast<unsigned char>(c))) return std::nullopt;
  }
  unpacked.Flush();
  return out;
}

}  // namespace orb::archivers
