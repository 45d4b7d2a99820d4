#include "hosts/posix/terminal_display.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <string>

#include "text/transcript.h"

namespace orb::posix {

namespace {

constexpr std::string_view kClear = "\x1b[0m\x1b[H\x1b[2J";
// Default colours, the cursor shown in the terminal's own shape.
constexpr std::string_view kPlainTerminal = "\x1b[0m\x1b[?25h\x1b[0 q";
// For an end that the display does not see: the shell goes on below the screen.
constexpr std::string_view kRelease = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[25;1H\r\n";

// A resized terminal keeps only part of what it showed, and not where it was: set by SIGWINCH,
// taken by the next flush, which then draws everything again.
volatile sig_atomic_t g_resized = 0;

void OnResize(int) {
  g_resized = 1;
  TerminalModes::NoteScreenLost();  // a key wait draws it at once
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd, text::ColourMode colour, TerminalModes& modes,
                                 text::cp437::Charset charset, text::Palette palette)
    : fd_(fd), modes_(modes), renderer_(colour, charset, palette) {
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  g_resized = 0;
  watching_resize_ = sigaction(SIGWINCH, &action, &previous_resize_) == 0;
}

TerminalDisplay::~TerminalDisplay() {
  StopWatchingResize();
}

void TerminalDisplay::StopWatchingResize() {
  if (watching_resize_) sigaction(SIGWINCH, &previous_resize_, nullptr);
  watching_resize_ = false;
}

void TerminalDisplay::TakeSize() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_.SetSize(size.ws_col, size.ws_row);
  } else {
    renderer_.Forget();
  }
}

std::string TerminalDisplay::Draw(const host::VideoMemory& video) {
  std::string out;
  if (!started_) {
    started_ = true;
    out = kClear;
    modes_.SetScreenRelease(fd_, kRelease);
    g_resized = 0;
    TakeSize();
  } else if (g_resized != 0) {
    out = kClear;
    g_resized = 0;
    TakeSize();
  }
  out += renderer_.Render(text::ScreenFromVideo(video));
  return out;
}

void TerminalDisplay::Flush(const host::VideoMemory& video) {
  if (finished_) return;
  Write(Draw(video));
}

void TerminalDisplay::Redraw(const host::VideoMemory& video) {
  if (finished_ || !started_) return;
  g_resized = 1;
  Flush(video);
}

void TerminalDisplay::Bell() {
  if (!finished_) Write("\a");
}

void TerminalDisplay::Finish(const host::VideoMemory& video) {
  if (finished_) return;
  finished_ = true;
  std::string out = Draw(video);
  out += kPlainTerminal;
  // The shell goes on at the console cursor's row, or below the last row with text; a line
  // end on the terminal's last row makes room for it.
  const int next_row = text::UsedRows(video) + 1 - renderer_.top();
  if (next_row <= renderer_.terminal_rows()) {
    out += "\x1b[" + std::to_string(std::max(next_row, 1)) + "H";
  } else {
    out += "\x1b[" + std::to_string(renderer_.terminal_rows()) + "H\r\n";
  }
  Write(out);
  StopWatchingResize();
  modes_.Restore();
}

}  // namespace orb::posix
