/*
 * Finds the file the program was started from and gives that path and the arguments in DOS form.
 * The constructor settles the path once: StartedProgramPath makes an absolute path from the start
 * name and keeps it only if it is the same file as the one /proc/self/exe names. ProgramPath and
 * CommandLine convert the stored values again at each call. The locale functions hold no state and
 * read their variables through the caller's lookup.
 */
#include "hosts/posix/posix_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "hosts/posix/host_folders.h"
#include "hosts/posix/program_search.h"
#include "text/cp437.h"

namespace orb::posix {

namespace {

std::optional<std::string> RunningFile() {
  std::string path(4096, '\0');
  for (;;) {
    // readlink neither ends the text with a zero nor reports a cut, so a result that fills the
    // buffer may be incomplete. Only a shorter one is accepted; otherwise the buffer doubles, from
    // 4096 to 8192 and so on.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Device and inode together identify a file, and stat follows links, so a link equals its target.
// False when either path cannot be examined.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string Absolute(const std::string& path, const std::string& start_directory) {
  const std::filesystem::path whole = path.starts_with('/')
                                          ? std::filesystem::path(path)
                                          : std::filesystem::path(start_directory) / path;
  // Works on the text alone: "/home/u" with "../bin/orb" gives "/home/bin/orb", and links stay
  // unresolved.
  return whole.lexically_normal().string();
}

// As the shell found it: the exact name, in the first directory that holds it executable.
std::optional<std::string> FoundOnPath(const std::string& name, const std::string& start_directory,
                                       const std::string& search_path) {
  for (const std::string& directory : SearchDirectories(search_path)) {
    const std::string candidate = Absolute(Join(directory, name), start_directory);
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> StartedProgramPath(const std::string& started_as,
                                              const std::string& start_directory,
                                              const std::string& search_path,
                                              const std::optional<std::string>& running) {
  std::optional<std::string> started;
  if (started_as.find('/') != std::string::npos) {
    // A relative name needs a known start directory; without one, `started` stays empty and
    // `running` is the answer.
    if (started_as.starts_with('/') || !start_directory.empty()) {
      started = Absolute(started_as, start_directory);
    }
  } else if (!started_as.empty()) {
    started = FoundOnPath(started_as, start_directory, search_path);
  }
  // Without `running` there is nothing to check against, so even a path that was found is dropped
  // and the result is empty.
  if (started && running && SameFile(*started, *running)) return started;
  return running;
}

// std::min skips argv[0] yet leaves an empty range when argc is 0.
PosixProcess::PosixProcess(int argc, char** argv, bool utf8_arguments)
    : arguments_(argv + std::min(argc, 1), argv + argc), utf8_arguments_(utf8_arguments) {
  const char* search_path = std::getenv("PATH");
  host_program_path_ =
      StartedProgramPath(argc > 0 && argv[0] != nullptr ? argv[0] : "", CurrentHostDirectory(),
                         search_path != nullptr ? search_path : "", RunningFile());
}

std::optional<std::string> PosixProcess::ProgramPath() {
  if (!host_program_path_) return std::nullopt;
  return HostPathToDos(*host_program_path_);
}

std::string PosixProcess::CommandLine() {
  std::string line;
  for (const std::string& argument : arguments_) {
    // Compares addresses, not text, so a later argument equal to the first still gets its space.
    if (&argument != &arguments_.front()) line += ' ';
    line += utf8_arguments_ ? text::cp437::TextFromUtf8(argument, kNoSymbol) : argument;
  }
  return line;
}

std::string LocaleCodeset(
    const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::optional<std::string> locale = lookup(variable);
    // The first variable with a value decides, even when it names no codeset: LC_ALL=C hides
    // LANG=de_DE.UTF-8.
    if (!locale || locale->empty()) continue;
    // language_territory.codeset@modifier
    const std::size_t dot = locale->find('.');
    if (dot == std::string::npos) return "";
    std::string codeset;
    // Example: "de_DE.ISO-8859-1@euro" gives "iso88591".
    for (const char c : std::string_view(*locale).substr(dot + 1)) {
      if (c == '@') break;
      if (c == '-' || c == '_') continue;
      codeset += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return codeset;
  }
  return "";
}

bool LocaleIsUtf8(const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  return LocaleCodeset(lookup) == "utf8";
}

std::string HostPathToDos(std::string path) {
  // Can run before the conversion because no byte of a multi-byte UTF-8 character equals "/".
  std::replace(path.begin(), path.end(), '/', '\\');
  return text::cp437::TextFromUtf8(path, kNoSymbol);
}

}  // namespace orb::posix
