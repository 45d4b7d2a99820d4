// ARC's run-length packing ("packed", and the first step of squeezing and crunching): a run of
// four or more bytes becomes the byte, 0x90 and the run's length; 0x90 itself is 0x90 0x00.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "archivers/unpacked_bytes.h"

namespace orb::archivers {

constexpr unsigned char kRunMark = 0x90;

// Gives each packed byte of `content` to `emit`, in order, without holding the packed bytes.
template <class Emit>
void PackRuns(std::string_view content, Emit&& emit) {
  // A run's length is one byte; three bytes in a row take as much room written out as packed.
  constexpr std::size_t kLongestRun = 255;
  constexpr std::size_t kShortestPackedRun = 4;
  for (std::size_t at = 0; at < content.size();) {
    const auto c = static_cast<unsigned char>(content[at]);
    std::size_t run = 1;
    while (at + run < content.size() && static_cast<unsigned char>(content[at + run]) == c &&
           run < kLongestRun) {
      ++run;
    }
    at += run;
    if (c == kRunMark) {
      // An unpacker repeats the last byte it wrote out, and a stuffed 0x90 is none: each one
      // stands alone.
      for (std::size_t i = 0; i < run; ++i) {
        emit(kRunMark);
        emit(static_cast<unsigned char>(0));
      }
    } else if (run >= kShortestPackedRun) {
      emit(c);
      emit(kRunMark);
      emit(static_cast<unsigned char>(run));
    } else {
      for (std::size_t i = 0; i < run; ++i) emit(c);
    }
  }
}

// The packed bytes of `content`, whole.
std::string PackRuns(std::string_view content);

// Unpacks runs as ARC's unpacker does, one byte at a time; the bytes go to `out`. Stops, false,
// once `out` would grow past its limit or a run repeats no byte.
class RunUnpacker {
 public:
  explicit RunUnpacker(UnpackedBytes& out) : out_(out) {}
  bool Put(unsigned char c);

 private:
  UnpackedBytes& out_;
  bool in_run_ = false;
  std::optional<unsigned char> last_;
};

// The unpacked bytes of `packed`; nothing when they would be more than `limit` bytes or a run
// repeats no byte.
std::optional<std::string> UnpackRuns(std::string_view packed, std::size_t limit);

}  // namespace orb::archivers
