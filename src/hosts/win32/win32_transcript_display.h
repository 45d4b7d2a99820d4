// The display for an output that is no console (a file, a pipe, NUL): no console cells at all,
// only the screen's transcript, each row in its final form, as the POSIX host writes it.
#pragma once

#include <string_view>

#include "hosts/win32/win32_display.h"
#include "text/transcript.h"

namespace orb::platform {

class Win32TranscriptDisplay final : public Win32Display {
 public:
  // `modes` is the program's one owner of the console's modes, given back at Finish.
  Win32TranscriptDisplay(HANDLE output, ConsoleModes& modes);
  Win32TranscriptDisplay(const Win32TranscriptDisplay&) = delete;
  Win32TranscriptDisplay& operator=(const Win32TranscriptDisplay&) = delete;

  // Rows are written only as they are done, as they leave the screen and at the end.
  void Flush(const VideoMemory&) override {}
  void Redraw(const VideoMemory&) override {}
  void RowsLeaving(const VideoMemory& video, int rows) override;
  void RowsDone(const VideoMemory& video, int rows) override;
  void Bell() override {}
  void Finish(const VideoMemory& video) override;

 private:
  HANDLE output_;
  ConsoleModes& modes_;
  Transcript transcript_;
  bool finished_ = false;
  bool output_gone_ = false;
};

}  // namespace orb::platform
