// The one owner of the terminal's modes. It changes nothing until the program reads keys: from
// the first key operation on, the terminal gives raw keys (no echo, no signals from keys, no flow
// control) until the program ends, and the modes it found come back on every way out: a normal
// end, an exception, exit(), the signals that end a program from outside, and a stop (SIGTSTP),
// after which raw keys come back when the program is continued. A program in a background
// process group of its terminal never changes the terminal's modes.
#pragma once

#include <string_view>

namespace orb::posix {

class TerminalModes {
 public:
  // Takes the terminal on `input_fd`, or on `output_fd` when input is not a terminal (keys typed
  // there would still echo into the screen). Owns nothing when neither is a terminal, or while
  // another TerminalModes owns the terminal. Changes no mode.
  TerminalModes(int input_fd, int output_fd);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // True while this owns a terminal, until Restore.
  bool owns_terminal() const { return owner_; }

  // Raw keys from now until Restore: no signals, no flow control, no line editing, no echo, so
  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-Z reach the program. The modes found at the first
  // call are kept for the end. In a background process group nothing is changed; a later call,
  // or the program's continuing in the foreground, gives raw keys then. True while raw keys are
  // in effect.
  bool EnterRaw();
  bool raw() const;

  // True unless `fd` is the controlling terminal of a process group other than the program's:
  // only then would reading it or setting its modes stop the program.
  static bool InForeground(int fd);

  // Bytes that give the screen back (colours, cursor) when the program ends or stops before its
  // display could do that itself; written to `fd` together with the restored modes.
  void SetScreenRelease(int fd, std::string_view bytes);

  // Puts the saved modes back for good; later calls do nothing.
  void Restore();

  // Whether the terminal lost what it showed since the last call: it was resized (noted by the
  // display's own handler), or the program was continued after a stop. Async-signal-safe.
  static void NoteScreenLost();
  static bool TakeScreenLost();

 private:
  bool owner_ = false;
};

}  // namespace orb::posix
