#include "hosts/win32/win32_keyboard.h"

#include <algorithm>
#include <array>

#include "hosts/win32/console_keys.h"

namespace orb::win32 {

namespace {

// A pipe cannot be waited on: it is looked at this often.
constexpr int kPipePollMs = 10;

}  // namespace

Win32Keyboard::Win32Keyboard(HANDLE input, bool console, ConsoleModes& modes,
                             text::KeyDecoder::Time esc_timeout)
    : DecodingKeyboard(esc_timeout), input_(input), console_(console), modes_(modes) {
  pipe_ = !console_ && GetFileType(input_) == FILE_TYPE_PIPE;
}

bool Win32Keyboard::ReadConsoleEvents(int timeout_ms) {
  const DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  const DWORD woken = WaitForSingleObject(input_, wait);
  if (woken == WAIT_FAILED) {
    EndOfInput();
    return false;
  }
  if (woken != WAIT_OBJECT_0) return false;
  DWORD waiting = 0;
  if (GetNumberOfConsoleInputEvents(input_, &waiting) == 0 || waiting == 0) return false;
  std::array<INPUT_RECORD, 64> events{};
  DWORD count = 0;
  if (ReadConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &count) == 0) {
    EndOfInput();
    return false;
  }
  bool keys = false;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& event = events[i];
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      ScreenLost();
      continue;
    }
    if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& pressed = event.Event.KeyEvent;
    const std::optional<host::Key> key =
        DosKeyOf({pressed.wVirtualKeyCode, static_cast<char16_t>(pressed.uChar.UnicodeChar),
                  pressed.dwControlKeyState});
    if (!key) continue;
    for (WORD repeat = 0; repeat < std::max<WORD>(pressed.wRepeatCount, 1); ++repeat) {
      Push(*key);
    }
    keys = true;
  }
  return keys;
}

bool Win32Keyboard::ReadBytes(int timeout_ms) {
  if (pipe_) {
    // Waits by looking, up to the deadline, for bytes or the end of the pipe.
    const auto deadline = Now() + text::KeyDecoder::Time(std::max(timeout_ms, 0));
    for (;;) {
      DWORD available = 0;
      if (PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) == 0) break;  // ended
      if (available > 0) break;
      if (timeout_ms >= 0 && Now() >= deadline) return false;
      Sleep(kPipePollMs);
    }
  }
  std::array<char, 256> bytes{};
  DWORD count = 0;
  if (ReadFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) == 0 ||
      count == 0) {
    // The end of a pipe or file, or an input that is gone: no key will ever come.
    EndOfInput();
    return false;
  }
  Feed(std::string_view(bytes.data(), count));
  return true;
}

bool Win32Keyboard::KeyMode() {
  if (console_) modes_.EnterRaw();
  return true;
}

bool Win32Keyboard::ReadInput(int timeout_ms) {
  return console_ ? ReadConsoleEvents(timeout_ms) : ReadBytes(timeout_ms);
}

void Win32Keyboard::FlushTypeAhead() {
  // The keys of a pipe or file are a script and stay.
  if (!console_) return;
  modes_.EnterRaw();
  FlushConsoleInputBuffer(input_);
  DropTypeAhead();
}

bool Win32Keyboard::KeyDownWaiting() {
  for (;;) {
    INPUT_RECORD event{};
    DWORD count = 0;
    if (PeekConsoleInputW(input_, &event, 1, &count) == 0) return true;  // nothing can come
    if (count == 0) return false;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return true;
    // A key's release (the Enter that started us), focus, mouse or size: not a key to leave.
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) ScreenLost();
    if (ReadConsoleInputW(input_, &event, 1, &count) == 0) return true;
  }
}

void Win32Keyboard::AwaitInputUnread() {
  if (ended() || Decoded()) return;  // a key taken in already cannot go back
  if (console_) {
    modes_.EnterRaw();
    while (!KeyDownWaiting()) {
      if (WaitForSingleObject(input_, INFINITE) == WAIT_FAILED) return;
    }
    return;
  }
  // A file is there to be read at once; a pipe is looked at until bytes come or it ends.
  if (!pipe_) return;
  for (;;) {
    DWORD available = 0;
    if (PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) == 0) return;
    if (available > 0) return;
    Sleep(kPipePollMs);
  }
}

}  // namespace orb::win32
