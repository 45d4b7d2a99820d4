// Where the item reader's bytes come from: a file, or a string in a test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

namespace orb::config {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Puts the next bytes at the front of `buffer` and returns how many; 0 at the end. A source
  // whose read fails reports the failure its own way at once (the file source raises it to the
  // armed trap) and gives 0, the end, when it goes on.
  virtual std::size_t Read(std::span<char> buffer) = 0;
};

// The bytes of a string, in pieces of at most `piece` bytes.
class StringByteSource final : public ByteSource {
 public:
  explicit StringByteSource(std::string_view bytes,
                            std::size_t piece = std::numeric_limits<std::size_t>::max())
      : bytes_(bytes), piece_(piece) {}

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::min({buffer.size(), piece_, bytes_.size() - at_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, buffer.begin());
    at_ += count;
    return count;
  }

  // How many bytes have been read so far.
  std::size_t position() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

}  // namespace orb::config
