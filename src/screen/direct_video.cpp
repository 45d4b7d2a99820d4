/*
 * Puts characters and attributes into text video memory and reads the mode and cursor from its
 * fields. Every write goes through Store, which drops what lies outside the memory, so callers may
 * pass positions off the screen. The retrace waits of a write are added up and slept once after
 * it, not cell by cell. Only DissolveClear and RetraceDelay flush the display; after the other
 * writes that is left to the caller.
 */
#include "screen/direct_video.h"

#include <array>

namespace orb::screen {

namespace {

bool Monochrome(const host::VideoMemory& video) {
  // Port 3B4 hex is the monochrome one and 3D4 the colour one, so the low byte tells them apart.
  return (video.crtc_base_port & 0xFF) == 0xB4;
}

// Stores one byte if it lies in video memory; an address beyond it reaches nothing.
void Store(host::VideoMemory& video, long offset, std::uint8_t value) {
  if (offset >= 0 && offset < static_cast<long>(video.bytes().size())) {
    video.bytes()[static_cast<std::size_t>(offset)] = value;
  }
}

void WaitRetraces(const VideoDevice& device, long count) {
  device.timer.SleepMicroseconds(count * RETRACE_MICROSECONDS);
}

}  // namespace

void VideoWrite(const VideoDevice& device, std::string_view text, int row, int column,
                int attribute, int page, bool no_wait) {
  if (text.empty()) return;
  host::VideoMemory& video = device.video;
  // The monochrome adapter has one page; on colour ones the BIOS page size sets the page apart.
  const long base = Monochrome(video) ? 0 : static_cast<long>(page) * video.page_size;
  // Rows and columns count from 1 and a cell takes two bytes: with 80 columns, row 2, column 3 is
  // cell 82, at offset 164 from the page base.
  long offset = base + 2L * ((row - 1) * video.columns + (column - 1));
  for (const char c : text) {
    Store(video, offset, static_cast<std::uint8_t>(c));
    Store(video, offset + 1, static_cast<std::uint8_t>(attribute));
    offset += 2;
  }
  if (!no_wait) WaitRetraces(device, static_cast<long>(text.size()));
}

void VideoFillAttr(const VideoDevice& device, int top, int left, int bottom, int right,
                   int attribute, int page, bool no_wait) {
  host::VideoMemory& video = device.video;
  const bool mono = Monochrome(video);
  if (mono) no_wait = true;  // a monochrome adapter never waits here
  // This fill always counts 80 columns and 4096-byte pages.
  const long base = mono ? 0 : static_cast<long>(page) * 4096;
  long cells = 0;
  // With bottom above top, or right before left, nothing is stored and the wait is 0.
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      Store(video, base + 2L * ((row - 1) * 80 + (column - 1)) + 1,
            static_cast<std::uint8_t>(attribute));
      ++cells;
    }
  }
  if (!no_wait) WaitRetraces(device, cells);
}

int MakeAttr(int foreground, int background) {
  // Foreground bit 4 times 8 lands on bit 7: 28 on 0 gives 128 + 12 = 140, and 0 on 3 gives 48.
  return ((foreground & 16) * 8) | ((background & 15) * 16) | (foreground & 15);
}

VideoMode GetVideoMode(const VideoDevice& device) {
  return {device.video.video_mode, device.video.columns, device.video.active_page};
}

CursorInfo GetCursorInfo(const VideoDevice& device) {
  const host::VideoMemory& video = device.video;
  const host::VideoMemory::Cursor& cursor = video.cursors[video.active_page & 7];
  CursorInfo info;
  info.bottom_line = video.char_height - 1;
  info.start_line = cursor.start_line & 0x1F;
  info.visible = (cursor.start_line & 0x20) == 0;
  info.end_line = cursor.end_line;
  // A cursor reaching below the cell's last line moves the bottom down with it, so bottom_line is
  // never less than end_line.
  if (info.bottom_line < info.end_line) info.bottom_line = info.end_line;
  return info;
}

void DissolveClear(const VideoDevice& device, int attribute) {
  // Each pass clears one cell in every group of eight, from the middle of the group outwards.
  static constexpr std::array<int, 8> kOrder = {4, 3, 5, 2, 6, 1, 7, 0};
  host::VideoMemory& video = device.video;
  // Two bytes a cell: 4096 / 80 / 2 gives 25 rows, and so 250 groups of eight cells.
  const int rows = video.page_size / video.columns / 2;
  const int groups = rows * 10;
  for (const int position : kOrder) {
    for (int group = 0; group < groups; ++group) {
      const long offset = 2L * (group * 8 + position);
      Store(video, offset, ' ');
      Store(video, offset + 1, static_cast<std::uint8_t>(attribute));
    }
    // Four retrace starts before every cell; each pass is shown before the next one.
    device.display.Flush(video);
    WaitRetraces(device, 4L * groups);
  }
}

void RetraceDelay(const VideoDevice& device, int count) {
  if (count == 0) return;
  device.display.Flush(device.video);
  WaitRetraces(device, (static_cast<long>(count) + 1) * 25);
}

}  // namespace orb::screen
