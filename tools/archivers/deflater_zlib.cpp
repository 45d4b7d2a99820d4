#include <zlib.h>

#include <memory>

#include "archivers/deflater.h"

namespace orb::archivers {

namespace {

int ZlibLevel(DeflateLevel level) {
  switch (level) {
    case DeflateLevel::kSuperFast:
      return 1;
    case DeflateLevel::kFast:
      return 3;
    case DeflateLevel::kNormal:
      return 6;
    case DeflateLevel::kMaximum:
      return 9;
  }
  return Z_DEFAULT_COMPRESSION;
}

}  // namespace

bool DeflateInPlace(std::string& content, DeflateLevel level) {
  if (content.empty()) return false;
  z_stream stream{};
  // A window of 2^15 bytes and memory level 8: what Info-ZIP's zip uses.
  if (deflateInit2(&stream, ZlibLevel(level), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return false;
  }
  // Room for one byte less than the file: what does not fit there is stored instead. An entry
  // holds at most 2^32 - 2 bytes, so that zlib's 32-bit counts take each buffer whole.
  const std::size_t room = content.size() - 1;
  const std::unique_ptr<char[]> out(new char[room + 1]);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.get());
  stream.avail_out = static_cast<uInt>(room);
  const int status = deflate(&stream, Z_FINISH);
  const std::size_t size = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return false;
  content.clear();
  content.shrink_to_fit();
  content.assign(out.get(), size);
  return true;
}

}  // namespace orb::archivers
