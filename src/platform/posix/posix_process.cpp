/*
 * Supplies the program's own path and its command line in the DOS form the rest of the program
 * works with. Host text that is UTF-8 is converted to code page 437, with kNoSymbol for what does
 * not fit. LocaleIsUtf8 gives the answer that decides whether arguments are converted; paths are
 * converted regardless.
 */
#include "platform/posix/posix_process.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/cp437.h"

namespace orb::platform {

PosixProcess::PosixProcess(int argc, char** argv, bool utf8_arguments)
    : arguments_(argv + std::min(argc, 1), argv + argc), utf8_arguments_(utf8_arguments) {}

std::optional<std::string> PosixProcess::ProgramPath() {
  // The running executable itself, not argv[0] and not the current directory.
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::nullopt;
    // readlink cuts a long path without an error, so a completely filled buffer may be incomplete
    // and is doubled for another try.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return HostPathToDos(path);
    }
    path.resize(path.size() * 2);
  }
}

std::string PosixProcess::CommandLine() {
  std::string line;
  for (const std::string& argument : arguments_) {
    // Compares addresses, not text, so a later argument equal to the first still gets its space.
    if (&argument != &arguments_.front()) line += ' ';
    line += utf8_arguments_ ? cp437::TextFromUtf8(argument, kNoSymbol) : argument;
  }
  return line;
}

bool LocaleIsUtf8(const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::optional<std::string> locale = lookup(variable);
    if (!locale || locale->empty()) continue;
    // language_territory.codeset@modifier
    const std::size_t dot = locale->find('.');
    // The first variable with a value decides alone: LC_ALL set to "C" gives false even when LANG
    // names UTF-8.
    if (dot == std::string::npos) return false;
    std::string codeset;
    for (const char c : std::string_view(*locale).substr(dot + 1)) {
      if (c == '@') break;
      if (c == '-') continue;
      // Case and hyphens are levelled and the modifier dropped, so "de_DE.UTF-8@euro" yields
      // "utf8".
      codeset += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return codeset == "utf8";
  }
  return false;
}

std::string HostPathToDos(std::string path) {
  // Replacing bytes before the conversion is sound because UTF-8 never uses the "/" byte inside a
  // longer character.
  std::replace(path.begin(), path.end(), '/', '\\');
  return cp437::TextFromUtf8(path, kNoSymbol);
}

}  // namespace orb::platform
