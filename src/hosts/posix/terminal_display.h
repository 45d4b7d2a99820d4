// The display for a terminal: page 0 drawn live, by the differences from what was sent last.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>

#include "hosts/posix/posix_display.h"
#include "hosts/posix/terminal_modes.h"
#include "text/ansi_renderer.h"

namespace orb::posix {

class TerminalDisplay final : public hosts::HostDisplay {
 public:
  // `modes` is the program's one owner of the terminal's modes, given back at Finish.
  TerminalDisplay(int fd, text::ColourMode colour, TerminalModes& modes,
                  text::cp437::Charset charset = text::cp437::Charset::kUtf8,
                  text::Palette palette = text::Palette::k16);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void Flush(const host::VideoMemory& video) override;
  void Redraw(const host::VideoMemory& video) override;
  // A terminal shows the scroll with the next flush.
  void RowsLeaving(const host::VideoMemory&, int) override {}
  void Bell() override;
  void Finish(const host::VideoMemory& video) override;

 private:
  // The bytes that bring the terminal up to date, after the one clear of the first time.
  std::string Draw(const host::VideoMemory& video);
  // Tells the renderer the terminal's size, when the terminal can tell.
  void TakeSize();
  void Write(std::string_view bytes) { WriteOutput(fd_, bytes, output_gone_); }
  void StopWatchingResize();

  int fd_;
  TerminalModes& modes_;
  text::AnsiRenderer renderer_;
  bool started_ = false;
  bool finished_ = false;
  bool output_gone_ = false;
  // A resize makes the next flush draw everything again.
  bool watching_resize_ = false;
  struct sigaction previous_resize_ {};
};

}  // namespace orb::posix
