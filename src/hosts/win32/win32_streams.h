#pragma once

#include "host/host.h"

namespace orb::win32 {

// Standard input and output: the console, or redirected to a file, a pipe or a device.
class Win32Streams final : public host::StandardStreams {
 public:
  bool InputRedirected() override;
  bool OutputRedirected() override;
  // The console window's columns and rows, as its screen buffer says.
  std::optional<std::pair<int, int>> TerminalSize() override;
  void WriteDiagnostic(std::string_view line) override;
};

// True when `handle` is a console (input or screen buffer), not a file, a pipe or NUL.
bool IsConsole(void* handle);

}  // namespace orb::win32
