// Characters and attributes straight into text video memory, and the BIOS answers about the
// mode and the cursor. Neither the console cursor nor the console colours move.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host.h"
#include "host/video_memory.h"

namespace orb::screen {

// What direct video output reaches: the video memory, the display that shows it, and real time
// for the retrace waits.
struct VideoDevice {
  host::VideoMemory& video;
  host::Display& display;
  host::Timer& timer;
};

// One retrace start, as a colour adapter paced it.
inline constexpr long RETRACE_MICROSECONDS = 32;

// Each byte of the text into consecutive cells from (row, column), all with one attribute.
// Nothing is clipped: a long text goes on in the next row. With `no_wait` false every cell
// waits for a retrace start.
void VideoWrite(const VideoDevice& device, std::string_view text, int row, int column,
                int attribute, int page, bool no_wait);

// Sets the attribute bytes of a rectangle (bounds included); the characters stay.
void VideoFillAttr(const VideoDevice& device, int top, int left, int bottom, int right,
                   int attribute, int page, bool no_wait);

// Foreground 16-31 blinks; background 8-15 sets bit 7 too.
int MakeAttr(int foreground, int background);

struct VideoMode {
  int mode = 0;
  int columns = 0;
  int page = 0;
};
VideoMode GetVideoMode(const VideoDevice& device);

struct CursorInfo {
  bool visible = true;
  int start_line = 0;
  int end_line = 0;
  int bottom_line = 0;
};
CursorInfo GetCursorInfo(const VideoDevice& device);

// Page 0 blank in the attribute, in eight interleaved passes that fade it out.
void DissolveClear(const VideoDevice& device, int attribute);

// Shows the screen, then waits (count + 1) groups of 25 retrace starts; nothing for 0.
void RetraceDelay(const VideoDevice& device, int count);

}  // namespace orb::screen
