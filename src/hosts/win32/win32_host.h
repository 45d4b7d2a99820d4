// The real host on Windows: its files, clock, process, console and command runner.
#pragma once

#include <memory>

#include "host/host.h"
#include "host/video_memory.h"
#include "hosts/win32/console_modes.h"
#include "hosts/win32/win32_clock.h"
#include "hosts/win32/win32_command_runner.h"
#include "hosts/win32/win32_display.h"
#include "hosts/win32/win32_files.h"
#include "hosts/win32/win32_keyboard.h"
#include "hosts/win32/win32_process.h"
#include "hosts/win32/win32_streams.h"
#include "hosts/win32/win32_timer.h"

namespace orb::win32 {

class Win32Host {
 public:
  Win32Host();
  host::Host& host() { return host_; }

 private:
  Win32Files files_;
  Win32Clock clock_;
  Win32Process process_;
  Win32Streams streams_;
  host::VideoMemory video_;
  ConsoleModes modes_;
  std::unique_ptr<hosts::HostDisplay> display_;  // chosen once: the console or a transcript
  Win32Keyboard keyboard_;
  Win32CommandRunner runner_;
  Win32Timer timer_;
  host::Host host_;
};

}  // namespace orb::win32
