// The display for an output that is no terminal or console (cron, a pipe, a file, NUL, a dumb
// terminal): no escape codes and no console cells at all, only the screen's transcript, each row
// in its final form.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "hosts/shared/host_display.h"
#include "text/transcript.h"

namespace orb::hosts {

class TranscriptDisplay final : public HostDisplay {
 public:
  // `write` takes the transcript's bytes to the output, each row ended by `line_end`; `restore`
  // gives the program's one owner of the output's modes back, at Finish.
  TranscriptDisplay(std::function<void(std::string_view)> write, std::function<void()> restore,
                    std::string line_end);
  TranscriptDisplay(const TranscriptDisplay&) = delete;
  TranscriptDisplay& operator=(const TranscriptDisplay&) = delete;

  // Rows are written only as they are done, as they leave the screen and at the end.
  void Flush(const host::VideoMemory&) override {}
  void Redraw(const host::VideoMemory&) override {}
  void RowsLeaving(const host::VideoMemory& video, int rows) override;
  void RowsDone(const host::VideoMemory& video, int rows) override;
  void Bell() override {}
  void Finish(const host::VideoMemory& video) override;

 private:
  std::function<void()> restore_;
  text::Transcript transcript_;
  bool finished_ = false;
};

}  // namespace orb::hosts
