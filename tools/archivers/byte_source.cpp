/*
 * Reads through ReadAt, which checks bounds for an in-memory source, and walks a stretch with one
 * buffer of 64 KB. Read and NextPiece both drain that buffer and Fill refills it only once it is
 * used up, so the two can be mixed without losing or repeating bytes.
 */
#include "archivers/byte_source.h"

#include <algorithm>
#include <cstring>

namespace orb::archivers {

bool ByteSource::ReadString(std::uint64_t offset, std::size_t length, std::string& out) {
  out.resize(length);
  if (length == 0 || ReadAt(offset, length, out.data())) return true;
  out.clear();
  return false;
}

bool StringSource::ReadAt(std::uint64_t offset, std::size_t length, char* out) {
  // Subtracting avoids the wrap that offset + length could have; the first test keeps the
  // difference from going below zero.
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  if (length > 0) std::memcpy(out, bytes_.data() + offset, length);
  return true;
}

StretchReader::StretchReader(ByteSource& source, std::uint64_t offset, std::uint64_t length)
    : source_(source), next_(offset), left_(length) {}

bool StretchReader::Fill() {
  if (at_ < filled_) return true;
  // A failed read is final: later calls stop here without asking the source again.
  if (left_ == 0 || failed_) return false;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left_, kPiece));
  buffer_.resize(kPiece);
  if (!source_.ReadAt(next_, count, buffer_.data())) {
    failed_ = true;
    return false;
  }
  next_ += count;
  left_ -= count;
  at_ = 0;
  filled_ = count;
  return true;
}

std::size_t StretchReader::Read(unsigned char* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count && Fill()) {
    const std::size_t take = std::min(count - done, filled_ - at_);
    std::memcpy(out + done, buffer_.data() + at_, take);
    at_ += take;
    done += take;
  }
  return done;
}

std::string_view StretchReader::NextPiece() {
  if (!Fill()) return {};
  const std::string_view piece(buffer_.data() + at_, filled_ - at_);
  // The view points into buffer_, so it holds only until the next refill.
  at_ = filled_;
  return piece;
}

}  // namespace orb::archivers
