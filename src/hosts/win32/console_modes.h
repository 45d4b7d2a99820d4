// The one owner of the console's modes. It changes nothing until the program reads keys: from the
// first key operation on, the console gives raw keys (no line editing, no echo, Ctrl-C as a key,
// no quick-edit selection) until the program ends, and the modes it found, with the cursor's
// size and visibility, come back on every way out: a normal end, an exception, exit(), and the
// console's ending events (Ctrl-C while keys are not read, Ctrl-Break, the window closed, logoff,
// shutdown), which end the program once a save in progress is over.
#pragma once

#include "dos/exit_status.h"
#include "hosts/win32/windows_api.h"

namespace orb::win32 {

class ConsoleModes {
 public:
  // Takes the console on `input` and `output`, either of which may be no console. Owns nothing
  // while another ConsoleModes owns the console. Changes no mode.
  ConsoleModes(HANDLE input, HANDLE output);
  ~ConsoleModes();
  ConsoleModes(const ConsoleModes&) = delete;
  ConsoleModes& operator=(const ConsoleModes&) = delete;

  bool owns_console() const { return owner_; }

  // Raw keys from now until Restore. True while raw keys are in effect.
  bool EnterRaw();
  bool raw() const;

  // Puts the saved modes back for good; later calls do nothing.
  void Restore();

  // Called by the control handler on an ending event: what the program ends with.
  static BOOL WINAPI OnControlEvent(DWORD event);
  // The exit status an ending event ends the program with, as a POSIX shell would show the
  // signal it stands for.
  static dos::ExitStatus EndingStatus(DWORD event);

 private:
  bool owner_ = false;
};

}  // namespace orb::win32
