#include <libdeflate.h>

#include <memory>

#include "archivers/deflater.h"

namespace orb::archivers {

namespace {

// libdeflate's levels: 6, measured on nodelists of two generators, is no larger than zip's default
// on each at half its time (7 is smaller still but takes over 0.6 of zip's time); 12, its
// near-optimal parsing, is 6 to 9 % smaller than zip -9.
int LibdeflateLevel(DeflateLevel level) {
  switch (level) {
    case DeflateLevel::kSuperFast:
      return 1;
    case DeflateLevel::kFast:
      return 3;
    case DeflateLevel::kNormal:
      return 6;
    case DeflateLevel::kMaximum:
      return 12;
  }
  return 6;
}

}  // namespace

bool DeflateInPlace(std::string& content, DeflateLevel level) {
  if (content.empty()) return false;
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(LibdeflateLevel(level)), &libdeflate_free_compressor);
  if (!compressor) return false;
  // Room for one byte less than the file: what does not fit there is stored instead. Only the
  // pages written to take memory.
  const std::size_t room = content.size() - 1;
  const std::unique_ptr<char[]> out(new char[room + 1]);
  const std::size_t size = libdeflate_deflate_compress(compressor.get(), content.data(),
                                                       content.size(), out.get(), room);
  if (size == 0) return false;
  content.clear();
  content.shrink_to_fit();
  content.assign(out.get(), size);
  return true;
}

}  // namespace orb::archivers
