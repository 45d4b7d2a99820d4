// Page 0 of the video memory on standard output: drawn live on a terminal, or written as a
// transcript of final rows when the output is a pipe or a file.
#pragma once

#include <signal.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/posix/terminal_modes.h"
#include "text/ansi_renderer.h"
#include "text/transcript.h"

namespace orb::platform {

// What the output can show. A terminal is drawn on unless TERM is unset, empty or "dumb": such
// a terminal takes the transcript, as a pipe does. The characters go in the locale's character
// set: UTF-8, ISO-8859-1, or else ASCII with stand-ins; the transcript is always UTF-8. Bright
// colours as such where TERM names a terminal known to have 16 colours or more, as bold text
// in the base colour elsewhere.
struct TerminalTraits {
  bool draws = false;
  cp437::Charset charset = cp437::Charset::kUtf8;
  Palette palette = Palette::k16;

  // `is_terminal`: whether the output is a terminal; `lookup` reads the environment.
  static TerminalTraits FromEnvironment(
      bool is_terminal,
      const std::function<std::optional<std::string>(const std::string&)>& lookup);
};

class PosixDisplay final : public Display {
 public:
  // `terminal` says whether `fd` is a terminal that is drawn on; `modes` is the program's one
  // owner of the terminal's modes, given back at Finish.
  PosixDisplay(int fd, bool terminal, ColourMode colour, TerminalModes& modes);
  PosixDisplay(int fd, const TerminalTraits& traits, ColourMode colour, TerminalModes& modes);
  ~PosixDisplay() override;
  PosixDisplay(const PosixDisplay&) = delete;
  PosixDisplay& operator=(const PosixDisplay&) = delete;

  // Colour unless NO_COLOR is set to a value that is not empty.
  static ColourMode ColourFromEnvironment();

  void Flush(const VideoMemory& video) override;
  // The terminal lost what it showed (a stop, the shell writing meanwhile): everything at once.
  void Redraw(const VideoMemory& video);
  void RowsLeaving(const VideoMemory& video, int rows) override;
  void Bell() override;
  void Finish(const VideoMemory& video) override;

 private:
  // The bytes that bring the terminal up to date, after the one clear of the first time.
  std::string Draw(const VideoMemory& video);
  // Tells the renderer the terminal's size, when the terminal can tell.
  void TakeSize();
  void Write(std::string_view bytes);
  void StopWatchingResize();

  int fd_;
  bool terminal_;
  TerminalModes& modes_;
  AnsiRenderer renderer_;
  Transcript transcript_;
  bool started_ = false;
  bool finished_ = false;
  bool output_gone_ = false;
  // On a terminal, a resize makes the next flush draw everything again.
  bool watching_resize_ = false;
  struct sigaction previous_resize_ {};
};

}  // namespace orb::platform
