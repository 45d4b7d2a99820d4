#include "host/posix/posix_display.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/posix/posix_process.h"

namespace orb::platform {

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

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// terminfo is no help here: the entries of xterm and screen say 8 colours, yet they and every
// terminal that takes their names show 90-97. A name says more.
Palette PaletteOfTerm(std::string_view term) {
  // Endings come first, so an unlisted family can still get 16 colours: "foo-256color" matches
  // here, plain "foo" falls through to 8.
  for (const std::string_view end : {"-256color", "-88color", "-16color", "-direct"}) {
    if (EndsWith(term, end)) return Palette::k16;
  }
  for (const std::string_view family :
       {"xterm", "screen", "tmux", "rxvt", "linux", "vte", "gnome", "konsole", "alacritty", "kitty",
        "foot", "wezterm", "putty", "st-", "iterm"}) {
    if (StartsWith(term, family)) return Palette::k16;
  }
  return Palette::k8;
}

}  // namespace

TerminalTraits TerminalTraits::FromEnvironment(
    bool is_terminal, const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  TerminalTraits traits;
  const std::string term = lookup("TERM").value_or("");
  traits.draws = is_terminal && !term.empty() && term != "dumb";
  const std::string codeset = LocaleCodeset(lookup);
  // Compared in lower case without hyphens; an unlisted or empty codeset falls to ASCII.
  if (codeset == "utf8") {
    traits.charset = cp437::Charset::kUtf8;
  } else if (codeset == "iso88591" || codeset == "latin1") {
    traits.charset = cp437::Charset::kLatin1;
  } else {
    traits.charset = cp437::Charset::kAscii;
  }
  traits.palette = PaletteOfTerm(term);
  return traits;
}

PosixDisplay::PosixDisplay(int fd, bool terminal, ColourMode colour, TerminalModes& modes)
    : PosixDisplay(fd, TerminalTraits{terminal, cp437::Charset::kUtf8, Palette::k16}, colour,
                   modes) {}

PosixDisplay::PosixDisplay(int fd, const TerminalTraits& traits, ColourMode colour,
                           TerminalModes& modes)
    : fd_(fd),
      terminal_(traits.draws),
      modes_(modes),
      renderer_(colour, traits.charset, traits.palette),
      transcript_([this](std::string_view text) { Write(text); }) {
  if (!terminal_) return;
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  g_resized = 0;
  watching_resize_ = sigaction(SIGWINCH, &action, &previous_resize_) == 0;
}

PosixDisplay::~PosixDisplay() {
  StopWatchingResize();
}

void PosixDisplay::StopWatchingResize() {
  if (watching_resize_) sigaction(SIGWINCH, &previous_resize_, nullptr);
  watching_resize_ = false;
}

ColourMode PosixDisplay::ColourFromEnvironment() {
  // An empty value counts as not set.
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0' ? ColourMode::kNoColour : ColourMode::kColour;
}

void PosixDisplay::Write(std::string_view bytes) {
  while (!bytes.empty() && !output_gone_) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd watch{fd_, POLLOUT, 0};
      poll(&watch, 1, -1);
    } else {
      // A closed pipe (EPIPE) or a lost terminal: the bytes are lost, the run goes on.
      output_gone_ = true;
    }
  }
}

void PosixDisplay::TakeSize() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_.SetSize(size.ws_col, size.ws_row);
  } else {
    renderer_.Forget();
  }
}

std::string PosixDisplay::Draw(const VideoMemory& video) {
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
  out += renderer_.Render(ScreenFromVideo(video));
  return out;
}

void PosixDisplay::Flush(const VideoMemory& video) {
  if (!terminal_ || finished_) return;
  Write(Draw(video));
}

void PosixDisplay::Redraw(const VideoMemory& video) {
  if (!terminal_ || finished_ || !started_) return;
  g_resized = 1;
  Flush(video);
}

void PosixDisplay::RowsLeaving(const VideoMemory& video, int rows) {
  // A terminal shows the scroll with the next flush.
  if (terminal_ || finished_) return;
  transcript_.RowsLeaving(video, rows);
}

void PosixDisplay::Bell() {
  if (terminal_ && !finished_) Write("\a");
}

void PosixDisplay::Finish(const VideoMemory& video) {
  if (finished_) return;
  finished_ = true;
  if (!terminal_) {
    transcript_.Finish(video);
    modes_.Restore();
    return;
  }
  std::string out = Draw(video);
  out += kPlainTerminal;
  // The shell goes on at the console cursor's row, or below the last row with text; a line
  // end on the terminal's last row makes room for it.
  const int next_row = UsedRows(video) + 1 - renderer_.top();
  if (next_row <= renderer_.terminal_rows()) {
    out += "\x1b[" + std::to_string(std::max(next_row, 1)) + "H";
  } else {
    out += "\x1b[" + std::to_string(renderer_.terminal_rows()) + "H\r\n";
  }
  Write(out);
  StopWatchingResize();
  modes_.Restore();
}

}  // namespace orb::platform
