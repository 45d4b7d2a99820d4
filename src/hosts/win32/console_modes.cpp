#include "hosts/win32/console_modes.h"

#include <atomic>
#include <cstdlib>

#include "hosts/win32/ending_events.h"

namespace orb::win32 {

namespace {

// How long a window's close waits for a save: Windows ends the process itself after 5 s.
constexpr int kCloseWaitMs = 4000;
// Ctrl-C and Ctrl-Break wait for a save as long as it takes, within reason.
constexpr int kBreakWaitMs = 60000;

// One console per process; the control handler runs on a thread of its own.
struct ConsoleState {
  std::atomic<bool> active{false};   // a ConsoleModes owns the console
  std::atomic<bool> raw_set{false};  // the input holds raw modes that `input_mode` undoes
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool input_saved = false;
  DWORD input_mode = 0;
  bool output_saved = false;
  DWORD output_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0x07;
  std::atomic<bool> put_back{false};  // the modes found are back
};

ConsoleState g_console;

void PutBack() {
  if (!g_console.active.load() || g_console.put_back.exchange(true)) return;
  if (g_console.input_saved && g_console.raw_set.exchange(false)) {
    SetConsoleMode(g_console.input, g_console.input_mode);
  }
  if (g_console.output_saved) {
    SetConsoleMode(g_console.output, g_console.output_mode);
    SetConsoleCursorInfo(g_console.output, &g_console.cursor);
    SetConsoleTextAttribute(g_console.output, g_console.attributes);
  }
}

void AtExit() {
  PutBack();
}

}  // namespace

dos::ExitStatus ConsoleModes::EndingStatus(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? dos::ExitStatus::Interrupted
                                                            : dos::ExitStatus::HungUp;
}

BOOL WINAPI ConsoleModes::OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      // Raw keys take Ctrl-C as a key; a console that sends the event all the same (wine does)
      // must not end the program for it.
      if (g_console.raw_set.load()) return TRUE;
      [[fallthrough]];
    case CTRL_BREAK_EVENT:
      EndingEventGuard::WaitUntilReleased(kBreakWaitMs);
      break;
    default:  // the window closed, logoff, shutdown
      EndingEventGuard::WaitUntilReleased(kCloseWaitMs);
      break;
  }
  PutBack();
  // Ended here rather than by Windows' own handler, whose status would not say why.
  ExitProcess(static_cast<UINT>(dos::StatusCode(EndingStatus(event))));
}

ConsoleModes::ConsoleModes(HANDLE input, HANDLE output) {
  if (g_console.active.load()) return;
  DWORD mode = 0;
  g_console.input = input;
  g_console.output = output;
  g_console.input_saved = GetConsoleMode(input, &mode) != 0;
  g_console.input_mode = mode;
  g_console.output_saved = GetConsoleMode(output, &mode) != 0;
  g_console.output_mode = mode;
  // A program whose streams are all redirected is still attached to its console, whose ending
  // events end it with their statuses all the same.
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  if (!g_console.input_saved && !g_console.output_saved) return;
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (g_console.output_saved) {
    GetConsoleCursorInfo(output, &g_console.cursor);
    if (GetConsoleScreenBufferInfo(output, &information) != 0) {
      g_console.attributes = information.wAttributes;
    }
  }
  g_console.raw_set = false;
  g_console.put_back = false;
  g_console.active = true;
  owner_ = true;
  static bool at_exit_registered = false;
  if (!at_exit_registered) at_exit_registered = std::atexit(AtExit) == 0;
}

ConsoleModes::~ConsoleModes() {
  // Still owned here means the display never finished: an exception is on its way out.
  Restore();
}

bool ConsoleModes::EnterRaw() {
  if (!owner_ || !g_console.input_saved) return false;
  if (g_console.raw_set.load()) return true;
  // Window events tell of a resize; extended flags without quick edit keep a mouse click from
  // starting a selection that would hold the output.
  const DWORD raw = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  if (SetConsoleMode(g_console.input, raw) == 0) return false;
  g_console.raw_set = true;
  return true;
}

bool ConsoleModes::raw() const {
  return owner_ && g_console.raw_set.load();
}

void ConsoleModes::Restore() {
  if (!owner_) return;
  PutBack();
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
  g_console.active = false;
  owner_ = false;
}

}  // namespace orb::win32
