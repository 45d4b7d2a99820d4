#include "hosts/win32/win32_keyboard.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "hosts/win32/console_keys.h"

namespace orb::platform {

namespace {

// A pipe cannot be waited on: it is looked at this often.
constexpr int kPipePollMs = 10;

KeyDecoder::Time Now() {
  return std::chrono::duration_cast<KeyDecoder::Time>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

Win32Keyboard::Win32Keyboard(HANDLE input, bool console, ConsoleModes& modes,
                             KeyDecoder::Time esc_timeout)
    : input_(input), console_(console), modes_(modes), decoder_(esc_timeout) {
  pipe_ = !console_ && GetFileType(input_) == FILE_TYPE_PIPE;
}

bool Win32Keyboard::ReadConsoleEvents(int timeout_ms) {
  const DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  const DWORD woken = WaitForSingleObject(input_, wait);
  if (woken == WAIT_FAILED) {
    ended_ = true;
    return false;
  }
  if (woken != WAIT_OBJECT_0) return false;
  DWORD waiting = 0;
  if (GetNumberOfConsoleInputEvents(input_, &waiting) == 0 || waiting == 0) return false;
  std::array<INPUT_RECORD, 64> events{};
  DWORD count = 0;
  if (ReadConsoleInputW(input_, events.data(), static_cast<DWORD>(events.size()), &count) == 0) {
    ended_ = true;
    return false;
  }
  bool keys = false;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& event = events[i];
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      if (redraw_) redraw_();
      continue;
    }
    if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& pressed = event.Event.KeyEvent;
    const std::optional<Key> key =
        DosKeyOf({pressed.wVirtualKeyCode, static_cast<char16_t>(pressed.uChar.UnicodeChar),
                  pressed.dwControlKeyState});
    if (!key) continue;
    for (WORD repeat = 0; repeat < std::max<WORD>(pressed.wRepeatCount, 1); ++repeat) {
      console_keys_.push_back(*key);
    }
    keys = true;
  }
  return keys;
}

bool Win32Keyboard::ReadBytes(int timeout_ms) {
  if (pipe_) {
    // Waits by looking, up to the deadline, for bytes or the end of the pipe.
    const auto deadline = Now() + KeyDecoder::Time(std::max(timeout_ms, 0));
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
    ended_ = true;
    decoder_.EndOfInput();
    return false;
  }
  decoder_.Feed(std::string_view(bytes.data(), count), Now());
  return true;
}

bool Win32Keyboard::ReadInput(int timeout_ms) {
  if (ended_) return false;
  return console_ ? ReadConsoleEvents(timeout_ms) : ReadBytes(timeout_ms);
}

std::optional<Key> Win32Keyboard::Decoded() {
  if (!ready_) {
    if (!console_keys_.empty()) {
      ready_ = console_keys_.front();
      console_keys_.pop_front();
    } else if (!console_) {
      ready_ = decoder_.Next(Now());
    }
    if (ready_) ToggleInsertOnInsertKey(*ready_, shift_flags_);
  }
  return ready_;
}

std::optional<Key> Win32Keyboard::TakeKey(bool wait) {
  for (;;) {
    if (const auto key = Decoded()) {
      ready_.reset();
      return key;
    }
    if (console_) modes_.EnterRaw();
    // What is already there may complete what the decoder holds.
    if (ReadInput(0)) continue;
    if (ended_) {
      const auto key = Decoded();
      ready_.reset();
      return key;
    }
    if (!wait) return std::nullopt;
    int timeout_ms = -1;
    if (const auto deadline = decoder_.Deadline()) {
      timeout_ms = static_cast<int>(std::max<std::int64_t>((*deadline - Now()).count(), 0) + 1);
    }
    ReadInput(timeout_ms);
  }
}

std::optional<Key> Win32Keyboard::WaitKey() {
  return TakeKey(true);
}

std::optional<Key> Win32Keyboard::PollKey() {
  return TakeKey(false);
}

void Win32Keyboard::FlushTypeAhead() {
  // The keys of a pipe or file are a script and stay.
  if (!console_) return;
  modes_.EnterRaw();
  FlushConsoleInputBuffer(input_);
  console_keys_.clear();
  ready_.reset();
}

void Win32Keyboard::PauseUnlessKey(int milliseconds) {
  const auto deadline = Now() + KeyDecoder::Time(std::max(milliseconds, 0));
  for (;;) {
    if (Decoded()) return;  // the key stays to be read
    if (console_) modes_.EnterRaw();
    const auto now = Now();
    if (now >= deadline) return;
    auto span = deadline - now;
    if (const auto decided = decoder_.Deadline()) {
      span = std::min(span, *decided - now + KeyDecoder::Time(1));
    }
    const int wait_ms = static_cast<int>(std::max<std::int64_t>(span.count(), 0));
    if (ended_) {
      // Nothing can come; the pause lasts its time all the same.
      Sleep(static_cast<DWORD>(wait_ms));
    } else {
      ReadInput(wait_ms);
    }
  }
}

bool Win32Keyboard::KeyDownWaiting() {
  for (;;) {
    INPUT_RECORD event{};
    DWORD count = 0;
    if (PeekConsoleInputW(input_, &event, 1, &count) == 0) return true;  // nothing can come
    if (count == 0) return false;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown) return true;
    // A key's release (the Enter that started us), focus, mouse or size: not a key to leave.
    if (event.EventType == WINDOW_BUFFER_SIZE_EVENT && redraw_) redraw_();
    if (ReadConsoleInputW(input_, &event, 1, &count) == 0) return true;
  }
}

void Win32Keyboard::AwaitInputUnread() {
  if (ended_ || Decoded()) return;  // a key taken in already cannot go back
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

}  // namespace orb::platform
