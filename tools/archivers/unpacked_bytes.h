// What an ARC entry unpacks to, a byte at a time: counted and its CRC taken as the bytes come,
// kept only where they are asked for, and refused once they would pass the size the entry
// declares, so that no entry is ever held to be checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/crc.h"

namespace orb::archivers {

class UnpackedBytes {
 public:
  // `kept`, when given, takes the bytes as well.
  UnpackedBytes(std::uint64_t limit, std::string* kept) : limit_(limit), kept_(kept) {}

  // False, taking nothing, when the byte would pass the limit.
  bool Put(unsigned char c) {
    if (count_ >= limit_) return false;
    ++count_;
    buffer_[filled_++] = static_cast<char>(c);
    if (filled_ == buffer_.size()) Flush();
    return true;
  }

  bool Repeat(unsigned char c, std::size_t times) {
    if (times > limit_ - count_) return false;
    for (std::size_t i = 0; i < times; ++i) Put(c);
    return true;
  }

  bool Append(std::string_view bytes) {
    if (bytes.size() > limit_ - count_) return false;
    Flush();
    count_ += bytes.size();
    Take(bytes);
    return true;
  }

  // Hands the bytes still buffered on to the CRC and to `kept`.
  void Flush() {
    Take(std::string_view(buffer_.data(), filled_));
    filled_ = 0;
  }

  std::uint64_t size() const { return count_; }
  std::uint16_t crc() {
    Flush();
    return crc_;
  }

 private:
  void Take(std::string_view bytes) {
    crc_ = formats::ArcCrc16(bytes, crc_);
    if (kept_ != nullptr) *kept_ += bytes;
  }

  std::uint64_t limit_;
  std::string* kept_;
  std::uint64_t count_ = 0;
  std::uint16_t crc_ = 0;
  std::array<char, 4096> buffer_{};
  std::size_t filled_ = 0;
};

}  // namespace orb::archivers
