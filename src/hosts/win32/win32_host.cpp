#include "hosts/win32/win32_host.h"

#include <string>

namespace orb::win32 {

namespace {

// A standard handle that the caller gave none for is NUL before the program opens a file, so
// that the screen's rows and the keys never go astray.
HANDLE StandardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return handle;
  handle = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  SetStdHandle(which, handle);
  return handle;
}

}  // namespace

Win32Host::Win32Host()
    : modes_(StandardHandle(STD_INPUT_HANDLE), StandardHandle(STD_OUTPUT_HANDLE)),
      display_(MakeWin32Display(GetStdHandle(STD_OUTPUT_HANDLE),
                                hosts::HostDisplay::ColourFromEnvironment(), modes_)),
      keyboard_(GetStdHandle(STD_INPUT_HANDLE), IsConsole(GetStdHandle(STD_INPUT_HANDLE)), modes_),
      runner_(files_, process_.WindowsProgramFolder(), EnvironmentVariable(L"PATH")),
      host_{files_, clock_, process_, streams_, video_, *display_, keyboard_, runner_, timer_} {
  keyboard_.OnScreenLost([this] { display_->Redraw(video_); });
  files_.PinProgramFolder(process_.WindowsProgramFolder());
}

}  // namespace orb::win32
