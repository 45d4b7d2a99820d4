#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace orb::platform {

class PosixProcess final : public ProcessInfo {
 public:
  // `utf8_arguments`: the arguments are UTF-8 (the locale says so) and become code page 437 in
  // the command line; otherwise their bytes pass unchanged.
  PosixProcess(int argc, char** argv, bool utf8_arguments = false);
  std::optional<std::string> ProgramPath() override;
  std::string CommandLine() override;

 private:
  std::vector<std::string> arguments_;
  bool utf8_arguments_ = false;
};

// What stands for a character that code page 437 has no symbol for, or for a byte that is not
// UTF-8: "\xA8", the inverted question mark. Not "?", which in a command line asks for the
// usage screen.
inline constexpr char kNoSymbol = '\xA8';

// Whether the locale's character set is UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty names it ("C.UTF-8", "de_DE.utf8"); none set is the C locale.
bool LocaleIsUtf8(const std::function<std::optional<std::string>(const std::string&)>& lookup);

// A host path (UTF-8) in DOS form: "/" becomes "\", each character its code page 437 byte, or
// kNoSymbol when it has none.
std::string HostPathToDos(std::string path);

}  // namespace orb::platform
