/*
 * Checks what a display sends to its output, by reading the bytes back from a pipe or a
 * pseudo-terminal. A console writes into video memory and flushes through the display; on a
 * terminal the display sends escape codes, elsewhere it writes a plain transcript. Escape codes
 * are fed to a VirtualTerminal, and the tests then look at cells, pens and cursor instead of exact
 * sequences. The remaining tests cover how the environment decides on colour, character set and
 * whether to draw at all.
 */
#include "hosts/posix/posix_display.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_channels.h"
#include "hosts/posix/terminal_display.h"
#include "text/console.h"
#include "text/cp437.h"
#include "virtual_terminal.h"

namespace orb {
namespace {

using testing::ReadAvailable;
using testing::VirtualTerminal;

// A display writing into a pipe, told whether to treat it as a terminal.
struct DisplayOnPipe {
  // Sets only the first trait, whether to draw; the others keep their defaults.
  explicit DisplayOnPipe(bool terminal, text::ColourMode colour = text::ColourMode::kColour)
      : made(posix::MakePosixDisplay(pipe.write_fd, posix::TerminalTraits{terminal}, colour,
                                     modes)) {}
  // Takes the bytes out of the pipe, so each call returns only what was written since the one
  // before.
  std::string Output() { return ReadAvailable(pipe.read_fd); }

  // Members are initialised in this order, whatever the constructor lists: made needs the pipe and
  // the modes, display refers to what made holds, and console needs video and display. Moving one
  // up would hand out something not yet built.
  testing::Pipe pipe;
  posix::TerminalModes modes{pipe.read_fd, pipe.write_fd};
  std::unique_ptr<hosts::HostDisplay> made;
  hosts::HostDisplay& display = *made;
  host::VideoMemory video;
  text::Console console{video, display};
};

// What the cells of a row show on the virtual terminal, trailing blanks removed.
std::string RowText(const VirtualTerminal& terminal, int row) {
  std::string text;
  for (int column = 0; column < VirtualTerminal::kColumns; ++column) {
    text::cp437::AppendUtf8(text, terminal.at(row, column).character);
  }
  // In a blank row nothing is found and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(PosixDisplay, WritesTheTranscriptWhenTheOutputIsNoTerminal) {
  DisplayOnPipe run(false);
  run.console.Color(28, 0);
  run.console.Print("Looking For: NODELIST.123");
  // Goes back to the first row and overwrites it. The transcript must hold only the text that
  // stood there at the end, not both versions.
  run.console.Locate(1, 1);
  run.console.Print("Looking For: NODELIST.122 \xFE");
  run.console.Beep();
  run.console.Flush();
  EXPECT_EQ(run.Output(), "");
  run.display.Finish(run.video);
  // The character \xFE of code page 437 is written as the UTF-8 for a black square. Neither the
  // colour nor the beep leaves a byte behind.
  EXPECT_EQ(run.Output(), "Looking For: NODELIST.122 \xE2\x96\xA0\n");
}

TEST(PosixDisplay, TheTranscriptFollowsTheScroll) {
  DisplayOnPipe run(false);
  // Each Print also ends its line, so after 27 lines the cursor needs a 28th row. The screen has
  // 25, so three rows have scrolled off, and just these are written, without waiting for Finish.
  for (int i = 1; i <= 27; ++i) run.console.Print("Line " + std::to_string(i));
  EXPECT_EQ(run.Output(), "Line 1\nLine 2\nLine 3\n");
}

TEST(PosixDisplay, DrawsPageZeroOnATerminal) {
  DisplayOnPipe run(true);
  run.console.Color(14, 1);
  run.console.Print("ORB Setup");
  // SetCell counts from 1 and the virtual terminal from 0, so this is the cell at (2, 79) below.
  // Attribute 0x8C is bit 7 for blinking, background 0 and foreground 12: codes 40 and 91.
  // Character 0xB3 is the vertical line U+2502.
  run.video.SetCell(3, 80, 0xB3, 0x8C);
  run.console.Flush();
  const std::string first = run.Output();
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "the first flush clears the terminal";
  VirtualTerminal terminal;
  terminal.Scribble();
  terminal.Feed(first);
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  EXPECT_EQ(RowText(terminal, 0), "ORB Setup");
  // Colour 14 is bright yellow, code 93, and background 1 is blue, code 44; the two sets number
  // their colours differently.
  EXPECT_EQ(terminal.at(0, 0).pen, (VirtualTerminal::Pen{93, 44, false}));
  EXPECT_EQ(terminal.at(2, 79).character, U'\u2502');
  EXPECT_EQ(terminal.at(2, 79).pen, (VirtualTerminal::Pen{91, 40, true}));
  EXPECT_EQ(terminal.row, 1);
  EXPECT_EQ(terminal.column, 0);

  run.console.Flush();
  EXPECT_EQ(run.Output(), "") << "nothing changed, nothing sent";
  run.console.Print("Ready");
  run.console.Beep();
  run.console.Flush();
  const std::string second = run.Output();
  EXPECT_EQ(second.find("\x1b[2J"), std::string::npos) << "cleared once only";
  EXPECT_NE(second.find('\a'), std::string::npos);
  // Goes into the same virtual terminal as the first output, because a later flush sends only
  // changes and makes sense only on top of what is already shown.
  terminal.Feed(second);
  EXPECT_EQ(RowText(terminal, 1), "Ready");
}

// A resized terminal has lost part of the screen and moved the rest: the next flush after
// SIGWINCH draws all of it again, once.
TEST(PosixDisplay, AResizeDrawsEverythingAgainAtTheNextFlush) {
  DisplayOnPipe run(true);
  run.console.Color(14, 1);
  run.console.Print("ORB Setup");
  run.console.Locate(25, 1);
  // PrintText does not end the line; a line end in row 25 would scroll the screen and move the
  // first row away.
  run.console.PrintText("last row");
  run.console.Flush();
  // Throws the first drawing away, so the new virtual terminal below can only show what was sent
  // after the resize.
  run.Output();
  // raise returns only after a handler has run, so the next flush already knows of the signal.
  raise(SIGWINCH);
  run.console.Flush();
  VirtualTerminal terminal;
  terminal.Scribble();
  terminal.Feed(run.Output());
  EXPECT_EQ(terminal.faults, std::vector<std::string>{});
  EXPECT_EQ(RowText(terminal, 0), "ORB Setup");
  EXPECT_EQ(terminal.at(0, 0).pen, (VirtualTerminal::Pen{93, 44, false}));
  for (int row = 1; row < 24; ++row) EXPECT_EQ(RowText(terminal, row), "") << row;
  EXPECT_EQ(RowText(terminal, 24), "last row");
  run.console.Flush();
  EXPECT_EQ(run.Output(), "") << "drawn again once only";
}

TEST(PosixDisplay, WithoutColourDrawsTheSameCharacters) {
  DisplayOnPipe run(true, text::ColourMode::kNoColour);
  run.console.Color(28, 1);
  run.console.Print("Warning");
  run.console.Flush();
  VirtualTerminal terminal;
  terminal.Feed(run.Output());
  EXPECT_EQ(RowText(terminal, 0), "Warning");
  // 39 and 49 are the terminal's own foreground and background. Colour 28 is 12 plus 16 for
  // blinking, and the blinking stays when the colours go.
  EXPECT_EQ(terminal.at(0, 0).pen, (VirtualTerminal::Pen{39, 49, true}));
}

TEST(PosixDisplay, NoColourIsAnyValueOfNoColorButEmpty) {
  const char* saved = std::getenv("NO_COLOR");
  // Copied into a string, because the pointer from getenv may no longer hold once setenv or
  // unsetenv has changed the variable.
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  struct Case {
    const char* value;  // nullptr: not set
    text::ColourMode mode;
  };
  // "0" turns colour off as well: only being set and not empty counts, not what the value says.
  for (const Case c :
       {Case{nullptr, text::ColourMode::kColour}, Case{"", text::ColourMode::kColour},
        Case{"1", text::ColourMode::kNoColour}, Case{"0", text::ColourMode::kNoColour}}) {
    if (c.value) {
      setenv("NO_COLOR", c.value, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    EXPECT_EQ(hosts::HostDisplay::ColourFromEnvironment(), c.mode) << (c.value ? c.value : "unset");
  }
  // A variable that was set and one that was not need different calls to restore; setting it to an
  // empty string would not be the same environment.
  if (old) {
    setenv("NO_COLOR", old->c_str(), 1);
  } else {
    unsetenv("NO_COLOR");
  }
}

// At the end the terminal shows the last state, the cursor stands where the shell goes on, and
// colours and cursor are the terminal's own again.
TEST(PosixDisplay, FinishLeavesTheCursorBelowWhatWasWritten) {
  struct Case {
    std::string name;
    std::function<void(text::Console&)> script;
    int row;  // 0-based row of the terminal's cursor afterwards
  };
  // The cursor goes to the row below the lowest text or stays where it is if that is further down.
  // Text in row 20 has index 19 and gives 20, although the cursor was left in row 2. Below index
  // 24 there is no row, so a full screen scrolls and the cursor stays at 24.
  const std::vector<Case> cases = {
      {"nothing written", [](text::Console&) {}, 0},
      {"three lines",
       [](text::Console& c) {
         for (int i = 0; i < 3; ++i) c.Print("line");
       },
       3},
      {"a line without its end", [](text::Console& c) { c.PrintText("Press a key"); }, 1},
      {"text below the cursor",
       [](text::Console& c) {
         c.Locate(20, 1);
         c.PrintText("status");
         c.Locate(2, 1);
       },
       20},
      {"a full screen",
       [](text::Console& c) {
         c.Locate(25, 1);
         c.PrintText("last row");
       },
       24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayOnPipe run(true);
    // Bit 0x20 of the start line hides the cursor, so its being visible after Finish is the
    // display's doing.
    run.console.video().cursors[0].start_line = 0x20 | 6;  // hidden, as the editor leaves it
    c.script(run.console);
    run.display.Finish(run.video);
    const std::string bytes = run.Output();
    VirtualTerminal terminal;
    terminal.Feed(bytes);
    EXPECT_EQ(terminal.row, c.row);
    EXPECT_EQ(terminal.column, 0);
    EXPECT_TRUE(terminal.cursor_visible);
    EXPECT_EQ(terminal.cursor_style, 0);
    EXPECT_EQ(terminal.pen, VirtualTerminal::Pen{});
    // A second Finish must send nothing, or the shell's cursor would be moved again.
    run.display.Finish(run.video);
    EXPECT_EQ(run.Output(), "") << "finished once";
  }
}

TEST(PosixDisplay, AClosedOutputLosesTheBytesAndNothingElse) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  // By default a write to a pipe that nobody reads ends the process; with the signal ignored, the
  // write fails and returns instead.
  sigaction(SIGPIPE, &ignore, &previous);  // as the program's host does
  for (const bool terminal : {true, false}) {
    DisplayOnPipe run(terminal);
    testing::CloseFd(run.pipe.read_fd);
    // 40 lines are more than the screen holds, so the transcript is already written to the closed
    // pipe while scrolling, not just in Finish.
    for (int i = 1; i <= 40; ++i) run.console.Print("Line " + std::to_string(i));
    run.console.Flush();
    run.console.Beep();
    run.display.Finish(run.video);
  }
  // Put back so that later tests get the signal as it was before.
  sigaction(SIGPIPE, &previous, nullptr);
  SUCCEED() << "the display returned from every call";
}

TEST(PosixDisplay, FinishGivesTheTerminalItsModesBack) {
  // A pipe has no terminal modes to change or restore, so this test needs a pseudo-terminal.
  testing::Pty pty;
  posix::TerminalModes modes(pty.slave, pty.slave);
  posix::TerminalDisplay display(pty.slave, text::ColourMode::kColour, modes);
  host::VideoMemory video;
  text::Console console(video, display);
  console.Print("Done");
  console.Flush();
  modes.EnterRaw();  // as keys were read
  // Makes sure raw mode really changed something; otherwise the comparison after Finish would hold
  // even if nothing were restored.
  EXPECT_FALSE(testing::SameModes(pty.Modes(), pty.original));
  display.Finish(video);
  EXPECT_TRUE(testing::SameModes(pty.Modes(), pty.original));
  VirtualTerminal terminal;
  terminal.Feed(ReadAvailable(pty.master, 100));
  EXPECT_EQ(RowText(terminal, 0), "Done");
  EXPECT_EQ(terminal.row, 1);
}

// What TERM and the locale make of a terminal; a pipe is never drawn on.
TEST(TerminalTraits, FollowTermAndTheLocale) {
  using Variables = std::map<std::string, std::string>;
  // The variables and is_terminal go in; the other three are the traits expected to come out.
  struct Case {
    Variables variables;
    bool is_terminal;
    bool draws;
    text::cp437::Charset charset;
    text::Palette palette;
  };
  const text::cp437::Charset utf8 = text::cp437::Charset::kUtf8;
  const text::cp437::Charset latin1 = text::cp437::Charset::kLatin1;
  const text::cp437::Charset ascii = text::cp437::Charset::kAscii;
  // Drawing takes a terminal and a TERM that is neither missing, empty nor "dumb". The locale is
  // the first of LC_ALL, LC_CTYPE and LANG that is not empty; a character set other than UTF-8 or
  // ISO-8859-1, or none, gives ASCII, as ISO-8859-15 does. The pipe in the second case still gets
  // its charset and palette: only draws differs.
  const Case cases[] = {
      {{{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}, true, true, utf8, text::Palette::k16},
      {{{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}, false, false, utf8, text::Palette::k16},
      {{{"LANG", "C.UTF-8"}}, true, false, utf8, text::Palette::k8},
      {{{"TERM", ""}, {"LANG", "C.UTF-8"}}, true, false, utf8, text::Palette::k8},
      {{{"TERM", "dumb"}, {"LANG", "C.UTF-8"}}, true, false, utf8, text::Palette::k8},
      {{{"TERM", "xterm"}, {"LANG", "C"}}, true, true, ascii, text::Palette::k16},
      {{{"TERM", "screen"}}, true, true, ascii, text::Palette::k16},
      {{{"TERM", "tmux-256color"}, {"LANG", "en_US.ISO-8859-1"}},
       true,
       true,
       latin1,
       text::Palette::k16},
      {{{"TERM", "linux"}, {"LC_CTYPE", "de_DE.iso88591"}, {"LANG", "C.UTF-8"}},
       true,
       true,
       latin1,
       text::Palette::k16},
      {{{"TERM", "vt100"}, {"LC_ALL", "POSIX"}, {"LANG", "C.UTF-8"}},
       true,
       true,
       ascii,
       text::Palette::k8},
      {{{"TERM", "ansi"}, {"LC_ALL", ""}, {"LANG", "de_DE.UTF-8@euro"}},
       true,
       true,
       utf8,
       text::Palette::k8},
      {{{"TERM", "vt220"}, {"LANG", "de_DE.ISO-8859-15"}}, true, true, ascii, text::Palette::k8},
      {{{"TERM", "rxvt-unicode"}, {"LANG", "de_DE"}}, true, true, ascii, text::Palette::k16},
  };
  for (const Case& c : cases) {
    std::string shown = c.is_terminal ? "terminal " : "pipe ";
    for (const auto& [name, value] : c.variables) shown += name + "=" + value + " ";
    SCOPED_TRACE(shown);
    // Answers from the table, so the environment of the test run has no influence, and keeps a
    // variable that is not set apart from an empty one.
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      const auto found = c.variables.find(name);
      if (found == c.variables.end()) return std::nullopt;
      return found->second;
    };
    const posix::TerminalTraits traits =
        posix::TerminalTraits::FromEnvironment(c.is_terminal, lookup);
    EXPECT_EQ(traits.draws, c.draws);
    EXPECT_EQ(traits.charset, c.charset);
    EXPECT_EQ(traits.palette, c.palette);
  }
}

// A terminal taken for a pipe (TERM=dumb) gets the transcript: no escape code at all.
TEST(PosixDisplay, ATerminalThatCannotBeDrawnOnGetsTheTranscript) {
  testing::Pipe pipe;
  posix::TerminalModes modes{pipe.read_fd, pipe.write_fd};
  // Only TERM is set. With no locale named, the transcript below still writes its block character
  // in UTF-8.
  const auto dumb = [](const std::string& name) -> std::optional<std::string> {
    if (name == "TERM") return "dumb";
    return std::nullopt;
  };
  // The traits come from the environment lookup instead of a plain flag, so this covers the way
  // from TERM to the kind of display. The output counts as a terminal here, and "dumb" alone rules
  // out drawing.
  const std::unique_ptr<hosts::HostDisplay> made =
      posix::MakePosixDisplay(pipe.write_fd, posix::TerminalTraits::FromEnvironment(true, dumb),
                              text::ColourMode::kColour, modes);
  hosts::HostDisplay& display = *made;
  host::VideoMemory video;
  text::Console console{video, display};
  console.Color(14, 1);
  console.Print("ORB Setup \xFE");
  console.Beep();
  console.Flush();
  display.Finish(video);
  EXPECT_EQ(ReadAvailable(pipe.read_fd), "ORB Setup \xE2\x96\xA0\n");
}

}  // namespace
}  // namespace orb
