#include "hosts/posix/posix_display.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "hosts/posix/posix_process.h"
#include "hosts/posix/signal_guard.h"
#include "hosts/posix/terminal_display.h"
#include "hosts/shared/transcript_display.h"

namespace orb::posix {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// terminfo is no help here: the entries of xterm and screen say 8 colours, yet they and every
// terminal that takes their names show 90-97. A name says more.
text::Palette PaletteOfTerm(std::string_view term) {
  for (const std::string_view end : {"-256color", "-88color", "-16color", "-direct"}) {
    if (EndsWith(term, end)) return text::Palette::k16;
  }
  for (const std::string_view family :
       {"xterm", "screen", "tmux", "rxvt", "linux", "vte", "gnome", "konsole", "alacritty", "kitty",
        "foot", "wezterm", "putty", "st-", "iterm"}) {
    if (StartsWith(term, family)) return text::Palette::k16;
  }
  return text::Palette::k8;
}

}  // namespace

TerminalTraits TerminalTraits::FromEnvironment(
    bool is_terminal, const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  TerminalTraits traits;
  const std::string term = lookup("TERM").value_or("");
  traits.draws = is_terminal && !term.empty() && term != "dumb";
  const std::string codeset = LocaleCodeset(lookup);
  if (codeset == "utf8") {
    traits.charset = text::cp437::Charset::kUtf8;
  } else if (codeset == "iso88591" || codeset == "latin1") {
    traits.charset = text::cp437::Charset::kLatin1;
  } else {
    traits.charset = text::cp437::Charset::kAscii;
  }
  traits.palette = PaletteOfTerm(term);
  return traits;
}

}  // namespace orb::posix

// Each host says what its environment asks of the shared display.
namespace orb::hosts {

text::ColourMode HostDisplay::ColourFromEnvironment() {
  // An empty value counts as not set.
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0' ? text::ColourMode::kNoColour
                                            : text::ColourMode::kColour;
}

}  // namespace orb::hosts

namespace orb::posix {

std::unique_ptr<hosts::HostDisplay> MakePosixDisplay(int fd, const TerminalTraits& traits,
                                                     text::ColourMode colour,
                                                     TerminalModes& modes) {
  if (traits.draws) {
    return std::make_unique<TerminalDisplay>(fd, colour, modes, traits.charset, traits.palette);
  }
  return std::make_unique<hosts::TranscriptDisplay>(
      [fd, gone = false](std::string_view bytes) mutable { WriteOutput(fd, bytes, gone); },
      [&modes] { modes.Restore(); }, "\n");
}

void WriteOutput(int fd, std::string_view bytes, bool& gone) {
  // A run in the background goes on drawing whatever `stty tostop` says: with SIGTTOU held,
  // the terminal takes its writes and stops nobody.
  const SignalBlock tty_output{SIGTTOU};
  while (!bytes.empty() && !gone) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd watch{fd, POLLOUT, 0};
      poll(&watch, 1, -1);
    } else {
      gone = true;
    }
  }
}

}  // namespace orb::posix
