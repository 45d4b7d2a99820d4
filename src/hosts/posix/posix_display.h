// Page 0 of the video memory on standard output: drawn live on a terminal (TerminalDisplay), or
// written as a transcript of final rows when the output is a pipe or a file (TranscriptDisplay).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/posix/terminal_modes.h"
#include "hosts/shared/host_display.h"
#include "text/ansi_renderer.h"

namespace orb::posix {

// What the output can show. A terminal is drawn on unless TERM is unset, empty or "dumb": such
// a terminal takes the transcript, as a pipe does. The characters go in the locale's character
// set: UTF-8, ISO-8859-1, or else ASCII with stand-ins; the transcript is always UTF-8. Bright
// colours as such where TERM names a terminal known to have 16 colours or more, as bold text
// in the base colour elsewhere.
struct TerminalTraits {
  bool draws = false;
  text::cp437::Charset charset = text::cp437::Charset::kUtf8;
  text::Palette palette = text::Palette::k16;

  // `is_terminal`: whether the output is a terminal; `lookup` reads the environment.
  static TerminalTraits FromEnvironment(
      bool is_terminal,
      const std::function<std::optional<std::string>(const std::string&)>& lookup);
};

// The display for `fd`: a TerminalDisplay when `traits` say it is drawn on, else a
// TranscriptDisplay.
std::unique_ptr<hosts::HostDisplay> MakePosixDisplay(int fd, const TerminalTraits& traits,
                                                     text::ColourMode colour, TerminalModes& modes);

// Writes all of `bytes` to `fd`, waiting while a non-blocking output is full. A closed pipe
// (EPIPE) or a lost terminal sets `gone`: those bytes and all later ones are lost, the run goes
// on.
void WriteOutput(int fd, std::string_view bytes, bool& gone);

}  // namespace orb::posix
