// Small console helpers shared by the setup form, the usage screen and the recovery.
#pragma once

#include <string_view>

#include "host/host.h"
#include "text/console.h"

namespace orb::screen {

// Sets the colours, moves the cursor to (row, column), prints the text and a line end.
void PrintAt(text::Console& console, int row, int column, std::string_view text, int foreground,
             int background);

// Row 22, columns 6 to 61: the plain bottom border of the setup window again.
void ClearStatusLine(text::Console& console);

// Waits for Y or N in either case; every other key is dropped. True for Y.
bool AskYesNo(text::Console& console, host::Keyboard& keyboard);

// Discards the keys waiting to be read.
void FlushKeyboard(host::Keyboard& keyboard);

}  // namespace orb::screen
