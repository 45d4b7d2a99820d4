#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace orb::posix {

class PosixProcess final : public host::ProcessInfo {
 public:
  // Works out the program's path once, from the name it was started by, before the program can
  // change its current directory. `utf8_arguments`: the arguments are UTF-8 (the locale says
  // so) and become code page 437 in the command line; otherwise their bytes pass unchanged.
  PosixProcess(int argc, char** argv, bool utf8_arguments = false);
  std::optional<std::string> ProgramPath() override;
  std::string CommandLine() override;

  // The host path of the program file, as it was started; nothing when the host cannot tell.
  const std::optional<std::string>& HostProgramPath() const { return host_program_path_; }

 private:
  std::vector<std::string> arguments_;
  std::optional<std::string> host_program_path_;
  bool utf8_arguments_ = false;
};

// The path by which a program was started: a name holding "/" as given, relative to
// `start_directory`; a bare name as the first executable file of that name in `search_path`
// (colon-separated, an empty entry is the start directory). Only when that path is the
// `running` file itself (the same file, links followed); else `running`, the file the system
// says is running. "." and ".." parts are taken out, symbolic links are kept.
std::optional<std::string> StartedProgramPath(const std::string& started_as,
                                              const std::string& start_directory,
                                              const std::string& search_path,
                                              const std::optional<std::string>& running);

// What stands for a character that code page 437 has no symbol for, or for a byte that is not
// UTF-8: "\xA8", the inverted question mark. Not "?", which in a command line asks for the
// usage screen.
inline constexpr char kNoSymbol = '\xA8';

// The character set that the locale names, in lower case without "-" and "_" ("utf8",
// "iso88591"): the first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides; empty
// when it names none ("C", "POSIX", "de_DE") or none is set.
std::string LocaleCodeset(
    const std::function<std::optional<std::string>(const std::string&)>& lookup);

// Whether the locale's character set is UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty names it ("C.UTF-8", "de_DE.utf8"); none set is the C locale.
bool LocaleIsUtf8(const std::function<std::optional<std::string>(const std::string&)>& lookup);

// A host path (UTF-8) in DOS form: "/" becomes "\", each character its code page 437 byte, or
// kNoSymbol when it has none.
std::string HostPathToDos(std::string path);

}  // namespace orb::posix
