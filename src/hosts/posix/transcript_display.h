// The display for an output that is no terminal (cron, a pipe, a file, a dumb terminal): no
// escape codes at all, only the screen's transcript, each row in its final form.
#pragma once

#include <string_view>

#include "hosts/posix/posix_display.h"
#include "hosts/posix/terminal_modes.h"
#include "text/transcript.h"

namespace orb::platform {

class TranscriptDisplay final : public PosixDisplay {
 public:
  // `modes` is the program's one owner of the terminal's modes, given back at Finish.
  TranscriptDisplay(int fd, TerminalModes& modes);
  TranscriptDisplay(const TranscriptDisplay&) = delete;
  TranscriptDisplay& operator=(const TranscriptDisplay&) = delete;

  // Rows are written only as they are done, as they leave the screen and at the end.
  void Flush(const VideoMemory&) override {}
  void Redraw(const VideoMemory&) override {}
  void RowsLeaving(const VideoMemory& video, int rows) override;
  void RowsDone(const VideoMemory& video, int rows) override;
  void Bell() override {}
  void Finish(const VideoMemory& video) override;

 private:
  void Write(std::string_view bytes) { WriteOutput(fd_, bytes, output_gone_); }

  int fd_;
  TerminalModes& modes_;
  Transcript transcript_;
  bool finished_ = false;
  bool output_gone_ = false;
};

}  // namespace orb::platform
