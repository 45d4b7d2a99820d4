#pragma once

#include "host/host.h"

namespace orb::platform {

class PosixStreams final : public StandardStreams {
 public:
  bool InputRedirected() override;
  bool OutputRedirected() override;
  std::optional<std::pair<int, int>> TerminalSize() override;
  void WriteDiagnostic(std::string_view line) override;
};

}  // namespace orb::platform
