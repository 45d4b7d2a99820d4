// The display of a host: page 0 of the video memory on standard output, drawn live on a terminal
// or console, or written as a transcript of final rows. Which kind is chosen once, at start-up;
// both give the program's one owner of the output's modes back at Finish.
#pragma once

#include "host/host.h"
#include "text/ansi_renderer.h"

namespace orb::hosts {

class HostDisplay : public host::Display {
 public:
  // Colour unless NO_COLOR is set to a value that is not empty; each host reads its own
  // environment.
  static text::ColourMode ColourFromEnvironment();

  // The output lost what it showed (a stop, the shell writing meanwhile, a window that changed
  // its size): everything at once. A transcript has nothing to draw again.
  virtual void Redraw(const host::VideoMemory& video) = 0;
};

}  // namespace orb::hosts
