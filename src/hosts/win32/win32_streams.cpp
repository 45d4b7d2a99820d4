/*
 * Answers what the standard handles are, asking Windows anew at each call, so a handle replaced by
 * SetStdHandle is seen. IsConsole is the test behind the redirection answers, the window size and
 * the choice to drop a diagnostic.
 */
#include "hosts/win32/win32_streams.h"

#include <string>

#include "hosts/win32/win32_display.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

bool IsConsole(void* handle) {
  DWORD mode = 0;
  // NUL is a character device too, so the file type alone is not enough; GetConsoleMode succeeds
  // only for a console.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

bool Win32Streams::InputRedirected() {
  return !IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

bool Win32Streams::OutputRedirected() {
  return !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

void Win32Streams::WriteDiagnostic(std::string_view line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  // The screen is on the console of standard output; a line there would spoil it.
  if (error == nullptr || error == INVALID_HANDLE_VALUE ||
      (IsConsole(error) && IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)))) {
    return;
  }
  std::string text(line);
  text += "\r\n";
  // Needed by the call but not looked at afterwards: a lost diagnostic is not reported.
  bool gone = false;
  WriteOutput(error, text, gone);
}

std::optional<std::pair<int, int>> Win32Streams::TerminalSize() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (!IsConsole(output) || GetConsoleScreenBufferInfo(output, &information) == 0) {
    return std::nullopt;
  }
  // The window's corners are inclusive: columns 0 to 79 make 80.
  const int columns = information.srWindow.Right - information.srWindow.Left + 1;
  const int rows = information.srWindow.Bottom - information.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return std::nullopt;
  return std::pair<int, int>{columns, rows};
}

}  // namespace orb::win32
