/*
 * Declares the standard stream queries and the diagnostic output of the POSIX host, with no data
 * members.
 */
#pragma once

#include "host/host.h"

namespace orb::posix {

class PosixStreams final : public host::StandardStreams {
 public:
  bool InputRedirected() override;
  bool OutputRedirected() override;
  std::optional<std::pair<int, int>> TerminalSize() override;
  void WriteDiagnostic(std::string_view line) override;
};

}  // namespace orb::posix
