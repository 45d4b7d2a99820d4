/*
 * Runs a raw deflate stream through zlib with one 64 KiB output buffer, drawing input from a
 * StretchReader and handing on each piece before the buffer is used again, so `put` must copy what
 * it wants to keep.
 */
#include "archivers/zip_inflate.h"

#include <zlib.h>

#include <memory>
#include <vector>

namespace orb::archivers {

bool InflatePieces(StretchReader& deflated, std::uint64_t most,
                   const std::function<void(std::string_view)>& put) {
  z_stream stream{};
  // Negative window bits tell zlib to expect no zlib header or checksum; the caller compares the
  // CRC itself.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  const std::unique_ptr<z_stream, decltype(&inflateEnd)> ending(&stream, &inflateEnd);
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<unsigned char> out(kPiece);
  std::uint64_t given = 0;
  int status = Z_OK;
  std::string_view piece;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      piece = deflated.NextPiece();
      if (piece.empty()) return false;  // the stream goes on past the entry's bytes
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
      stream.avail_in = static_cast<uInt>(piece.size());
    }
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return false;
    const std::size_t made = out.size() - stream.avail_out;
    given += made;
    // Tested before `put`, so the caller never receives more than `most` bytes in all.
    if (given > most) return false;
    put(std::string_view(reinterpret_cast<const char*>(out.data()), made));
  }
  // Bytes after the last block belong to no file.
  return stream.avail_in == 0 && deflated.NextPiece().empty() && !deflated.failed();
}

}  // namespace orb::archivers
