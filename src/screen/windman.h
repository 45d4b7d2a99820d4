// Framed windows drawn straight into video memory: a border in one of five line styles, a
// blank interior, a title in the top border and a shadow, optionally grown from the centre.
#pragma once

#include <string_view>

#include "screen/direct_video.h"

namespace orb::screen {

// The window, in the order callers give it. The coordinates name the interior; the border
// lies one cell outside it all round.
struct Window {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  int border_style = 0;  // 1-5; any other value draws the border as blanks
  int foreground = 0;    // border and interior, 0-31
  int background = 0;    // border, interior and title, 0-7
  // 0 draws once; any other value grows the window from its centre, and a positive one is
  // also the RetraceDelay count after every step.
  int explode = 0;
  // 0 none; -1 black, -2 grey attribute shadow at the lower left; -3 or less grey at the lower
  // right; a positive value is the attribute of shade characters at the lower left.
  int shadow = 0;
  int title_foreground = 0;
  std::string_view title;  // empty: no title
  int page = 0;
  bool no_wait = false;  // false waits for a retrace before every cell
};

// Draws the window; nothing under it is saved. The caller keeps it and its shadow on screen.
void WindMan(const VideoDevice& device, const Window& window);

}  // namespace orb::screen
