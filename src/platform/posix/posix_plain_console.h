#pragma once

#include "platform/host.h"

namespace orb::platform {

// Standard output and the terminal on standard input, without any screen handling.
class PosixPlainConsole final : public PlainConsole {
 public:
  void Write(std::string_view bytes) override;
  bool InputRedirected() override;
  bool OutputRedirected() override;
  void Pause(int milliseconds) override;
  void WaitForFreshKey() override;
};

}  // namespace orb::platform
