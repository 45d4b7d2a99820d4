// The one owner of the terminal's modes. It saves them when the program starts, turns echo off
// for the whole program, gives raw keys on request, and puts the saved modes back on every way
// out: a normal end, an exception, exit(), and the signals that end a program from outside.
#pragma once

#include <string_view>

namespace orb::platform {

class TerminalModes {
 public:
  // Takes the terminal on `input_fd`, or on `output_fd` when input is not a terminal (keys typed
  // there would still echo into the screen). Owns nothing when neither is a terminal, or while
  // another TerminalModes owns the terminal.
  TerminalModes(int input_fd, int output_fd);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // True while these modes are in effect on a terminal.
  bool owns_terminal() const { return owner_; }

  // Raw keys: no signals, no flow control, no line editing, so Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-V
  // reach the program. Leaving gives the program's modes back (echo still off).
  void EnterRaw();
  void LeaveRaw();
  bool raw() const { return raw_; }

  // Bytes that give the screen back (colours, cursor) when the program ends before its display
  // could do that itself; written to `fd` together with the restored modes.
  void SetScreenRelease(int fd, std::string_view bytes);

  // Puts the saved modes back for good; later calls do nothing.
  void Restore();

 private:
  bool owner_ = false;
  bool raw_ = false;
};

}  // namespace orb::platform
