// Page 0 of the video memory on standard output: drawn live in the console (ConsoleDisplay), or
// written as a transcript of final rows when the output is a file, a pipe or NUL
// (TranscriptDisplay).
#pragma once

#include <memory>
#include <string_view>

#include "hosts/shared/host_display.h"
#include "hosts/win32/console_modes.h"
#include "hosts/win32/windows_api.h"
#include "text/ansi_renderer.h"

namespace orb::win32 {

// The display for `output`: a ConsoleDisplay when it is a console, else a transcript.
std::unique_ptr<hosts::HostDisplay> MakeWin32Display(HANDLE output, text::ColourMode colour,
                                                     ConsoleModes& modes);

// Writes all of `bytes` to `output`. An output that is gone (a closed pipe) sets `gone`: those
// bytes and all later ones are lost, the run goes on.
void WriteOutput(HANDLE output, std::string_view bytes, bool& gone);

}  // namespace orb::win32
