// How the program ends, as the exit status tells a scheduler. The values are part of the
// program's interface (orb(1), EXIT STATUS): they stay as they are, with room between them for
// new ones.
#pragma once

namespace orb::dos {

enum class ExitStatus : int {
  Done = 0,                 // archived, already compressed, a help page, a setup finished or left
  NoNodelist = 10,          // no nodelist found, or a configured folder is missing
  NoArchive = 20,           // the archiver made no archive
  Configuration = 30,       // no usable settings: recovery declined, file or option unusable
  UnreadableNodelist = 40,  // a nodelist is there but cannot be read (kept for it)
  Failure = 50,             // an unrecoverable error or the fatal stop
  HandoffBusy = 60,  // a hand-off stayed in progress past the wait: nothing removed or replaced
  // A console's ending events on Windows, as POSIX shells show SIGHUP and SIGINT (128 + n).
  HungUp = 129,       // the window closed, logoff, shutdown
  Interrupted = 130,  // Ctrl-C, Ctrl-Break
};

constexpr int StatusCode(ExitStatus status) {
  return static_cast<int>(status);
}

}  // namespace orb::dos
