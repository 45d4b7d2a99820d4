// Edits one line of text in place on the screen, at the console cursor of the active page.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"
#include "screen/direct_video.h"
#include "screen/editor_options.h"

namespace orb::screen {

// Black on cyan: the colour of a field being edited on the setup form.
inline constexpr int EDIT_ATTR = 48;

// The keys that end an edit, as its exit code tells them.
namespace field_exit {
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kUp = -72;
inline constexpr int kDown = -80;
inline constexpr int kPageUp = -73;         // also Ctrl-R
inline constexpr int kPageDown = -81;       // also Ctrl-C
inline constexpr int kCtrlPageUp = -132;    // also Ctrl-Q R
inline constexpr int kCtrlPageDown = -118;  // also Ctrl-Q C
}  // namespace field_exit

struct SInputResult {
  std::string text;   // the edited text padded with blanks to the field's width
  int length = 0;     // before the padding; blanks the user typed at the end count
  int exit_code = 0;  // 13, 27, or minus the scan code of the key that ended the edit
};

// The field is as wide as `text`; its first `length` characters are edited. `class_mask` says
// which character classes may be typed (low byte, -1 for all); `mode` 0 is normal editing,
// the only mode there is. The Insert toggle of the keyboard flags says insert or overwrite and
// is left as the user set it. The console cursor ends where it was, with its shape and
// visibility. Throws ProgramEnd when no key can come any more.
SInputResult SInput(const VideoDevice& device, host::Keyboard& keyboard,
                    const EditorOptions& options, std::string_view text, int length, int class_mask,
                    int mode, int attribute);

}  // namespace orb::screen
