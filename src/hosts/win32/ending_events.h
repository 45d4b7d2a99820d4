// The console's ending events (Ctrl-C, Ctrl-Break, the window closed, logoff, shutdown) wait from
// the creation of a save's temporary file until it is renamed or removed, so that a save is never
// cut off with its hidden file left behind: the counterpart of the POSIX host's signal guard.
#pragma once

namespace orb::win32 {

// Holds the ending events from Hold until Release, or until the guard ends; a second Hold while
// they are held changes nothing, and so does a Release while they are not.
class EndingEventGuard {
 public:
  EndingEventGuard() = default;
  ~EndingEventGuard();
  EndingEventGuard(const EndingEventGuard&) = delete;
  EndingEventGuard& operator=(const EndingEventGuard&) = delete;

  void Hold();
  void Release();
  bool held() const { return held_; }

  // Called by the console's control handler: waits while any guard holds the events, up to
  // `milliseconds`. True when none holds them (any more).
  static bool WaitUntilReleased(int milliseconds);

 private:
  bool held_ = false;
};

}  // namespace orb::win32
