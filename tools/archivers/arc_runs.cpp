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
    if (out_.size() >= limit_) return false;
    out_ += static_cast<char>(c);
    last_ = c;
    return true;
  }
  in_run_ = false;
  if (c == 0) {
    // A stuffed mark is no byte to repeat: the one before it stays the last.
    if (out_.size() >= limit_) return false;
    out_ += static_cast<char>(kRunMark);
    return true;
  }
  if (!last_) return false;
  const std::size_t repeats = c - 1U;
  if (repeats > limit_ - out_.size()) return false;
  out_.append(repeats, static_cast<char>(*last_));
  return true;
}

std::optional<std::string> UnpackRuns(std::string_view packed, std::size_t limit) {
  std::string out;
  RunUnpacker unpacker(out, limit);
  for (const char c : packed) {
    if (!unpacker.Put(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return out;
}

}  // namespace orb::archivers
