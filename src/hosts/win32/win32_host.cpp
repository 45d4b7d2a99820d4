#include "hosts/win32/win32_host.h"

#include <string>

namespace orb::platform {

namespace {

std::wstring Environment(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), length);
  value.resize(written < length ? written : 0);
  return value;
}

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

// The folder of the program file, with its last "\\" (C:\\ stays the root); empty when it is
// not known.
std::wstring FolderOf(const std::optional<std::wstring>& program) {
  if (!program) return {};
  const std::size_t separator = program->find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : program->substr(0, separator + 1);
}

}  // namespace

Win32Host::Win32Host()
    : modes_(StandardHandle(STD_INPUT_HANDLE), StandardHandle(STD_OUTPUT_HANDLE)),
      display_(MakeWin32Display(GetStdHandle(STD_OUTPUT_HANDLE),
                                HostDisplay::ColourFromEnvironment(), modes_)),
      keyboard_(GetStdHandle(STD_INPUT_HANDLE), IsConsole(GetStdHandle(STD_INPUT_HANDLE)), modes_),
      runner_(files_, FolderOf(process_.WindowsProgramPath()), Environment(L"PATH")),
      host_{files_, clock_, process_, streams_, video_, *display_, keyboard_, runner_, timer_} {
  keyboard_.OnScreenLost([this] { display_->Redraw(video_); });
}

}  // namespace orb::platform
