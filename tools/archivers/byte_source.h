// An old archive as the formats read it: bytes at any offset, asked for a piece at a time, so that
// no archive is ever held whole (archive_files.h opens a file as one; a string is one for tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orb::archivers {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Puts the `length` bytes at `offset` into `out`; false when they are not all there.
  virtual bool ReadAt(std::uint64_t offset, std::size_t length, char* out) = 0;

  // The bytes at `offset` as a string; empty and false when they are not all there.
  bool ReadString(std::uint64_t offset, std::size_t length, std::string& out);
};

// Bytes held in memory as a source.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, std::size_t length, char* out) override;

 private:
  std::string_view bytes_;
};

// The bytes of one stretch of a source, in order, read a bounded piece at a time.
class StretchReader {
 public:
  StretchReader(ByteSource& source, std::uint64_t offset, std::uint64_t length);
  // Up to `count` next bytes into `out`; how many, 0 at the stretch's end. A source that ends
  // before the stretch does shows in failed().
  std::size_t Read(unsigned char* out, std::size_t count);
  // The next piece, up to the buffer's size; empty at the stretch's end.
  std::string_view NextPiece();
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  bool Fill();

  ByteSource& source_;
  std::uint64_t next_;
  std::uint64_t left_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  bool failed_ = false;
};

// Gives the stretch's bytes to `write` in bounded pieces; false when the source ends early or
// `write` fails.
template <class Write>
bool CopyStretch(ByteSource& source, std::uint64_t offset, std::uint64_t length, Write&& write) {
  StretchReader reader(source, offset, length);
  for (std::string_view piece = reader.NextPiece(); !piece.empty(); piece = reader.NextPiece()) {
    if (!write(piece)) return false;
  }
  return !reader.failed();
}

}  // namespace orb::archivers
