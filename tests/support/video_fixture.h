// Direct video output on a fake display and timer, with a screen full of known cells.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "fake_host.h"
#include "host/video_memory.h"
#include "screen/direct_video.h"

namespace orb::testing {

class VideoFixture {
 public:
  using Bytes = std::array<std::uint8_t, host::VideoMemory::kPageSize * host::VideoMemory::kPages>;

  // Not a blank and not a colour any test writes, so a cell left alone is told apart.
  static constexpr std::uint8_t kOldAttr = 0x2E;
  static std::uint8_t OldChar(std::size_t offset) {
    return static_cast<std::uint8_t>('a' + (offset / 2) % 26);
  }

  VideoFixture() {
    for (std::size_t at = 0; at < video.bytes().size(); at += 2) {
      video.bytes()[at] = OldChar(at);
      video.bytes()[at + 1] = kOldAttr;
    }
    before = video.bytes();
  }

  static std::size_t Offset(int row, int column, int page = 0) {
    return static_cast<std::size_t>(page * host::VideoMemory::kPageSize +
                                    ((row - 1) * 80 + (column - 1)) * 2);
  }
  bool Untouched(int row, int column, int page = 0) const {
    const std::size_t at = Offset(row, column, page);
    return video.bytes()[at] == before[at] && video.bytes()[at + 1] == before[at + 1];
  }
  std::uint8_t OldCharAt(int row, int column, int page = 0) const {
    return before[Offset(row, column, page)];
  }

  long Retraces() const { return timer.slept_microseconds / screen::RETRACE_MICROSECONDS; }
  long Flushes() const { return std::count(display.events.begin(), display.events.end(), "flush"); }

  host::VideoMemory video;
  FakeDisplay display;
  FakeTimer timer;
  screen::VideoDevice device{video, display, timer};
  Bytes before{};
};

}  // namespace orb::testing
