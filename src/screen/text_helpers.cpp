/*
 * Wraps console and keyboard calls for screens that ask and tell; a question whose input has ended
 * leaves by the ProgramEnd of WaitKeyOrEnd, not by an answer.
 */
#include "screen/text_helpers.h"

#include <string>

#include "screen/keys.h"

namespace orb::screen {

void PrintAt(text::Console& console, int row, int column, std::string_view text, int foreground,
             int background) {
  console.Color(foreground, background);
  console.Locate(row, column);
  console.Print(text);
}

void ClearStatusLine(text::Console& console) {
  PrintAt(console, 22, 6, std::string(56, '\xC4'), 0, 1);
}

bool AskYesNo(text::Console& console, host::Keyboard& keyboard) {
  for (;;) {
    const host::Key key = WaitKeyOrEnd(console, keyboard);
    // Extended keys are dropped before their code is compared with the letters.
    if (key.extended()) continue;
    if (key.code == 'Y' || key.code == 'y') return true;
    if (key.code == 'N' || key.code == 'n') return false;
  }
}

void FlushKeyboard(host::Keyboard& keyboard) {
  keyboard.FlushTypeAhead();
}

}  // namespace orb::screen
