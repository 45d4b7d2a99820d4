/*
 * Sorts a DOS-style command line into options and operands, and ends by turning the process into
 * the real archiver. Split takes words for as long as IsOption accepts them, and the rest become
 * operands. Messages pass through Report to standard error, and Exec comes back only to report a
 * failure.
 */
#include "front_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orb::archivers {

namespace {

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// "/x" is a DOS switch, but "/home/..." is a host path: a switch is short and names nothing.
bool IsOption(const std::string& word) {
  if (word.starts_with('-')) return true;
  if (!word.starts_with('/')) return false;
  const std::string_view rest = std::string_view(word).substr(1);
  // A second slash or a dot settles it without asking the file system. Otherwise "/ex" is an
  // option only while no such path exists, and "/tmp" is normally an operand.
  if (rest.find('/') != std::string_view::npos || rest.find('.') != std::string_view::npos) {
    return false;
  }
  return !Exists(word);
}

std::string LowerCase(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // Any other error ends the attempt silently, as there is nowhere left to report it.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

CommandLine Split(int argc, char** argv) {
  CommandLine line;
  int i = 1;
  for (; i < argc && IsOption(argv[i]); ++i) {
    line.original.emplace_back(argv[i]);
    // IsOption has made sure of a leading "-" or "/", so skipping one character is valid; "-"
    // alone gives an empty option. `options` and `original` grow together and share indexes.
    line.options.push_back(LowerCase(argv[i] + 1));
  }
  for (; i < argc; ++i) line.operands.emplace_back(argv[i]);
  return line;
}

std::string AsPath(std::string_view name) {
  if (name.starts_with('-')) return "./" + std::string(name);
  return std::string(name);
}

void Report(std::string_view program, std::string_view text) {
  std::string line(program);
  line += ": ";
  line += text;
  line += '\n';
  Write(line);  // one write, so that the line never mixes with the archiver's
}

void Skipped(std::string_view program, std::string_view option) {
  Report(program, "option " + std::string(option) + " has no counterpart here; skipped");
}

bool IsThereButNoFile(std::string_view program, const std::string& archive) {
  struct stat status {};
  // A missing archive passes, since the archiver may create it; a directory is reported.
  if (stat(archive.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return false;
  Report(program, archive + " is not a file");
  return true;
}

int Exec(std::string_view program, const std::vector<std::string>& arguments) {
  // The pointers borrow from `arguments`, which must hold at least the program's name.
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments)
    pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  execvp(pointers[0], pointers.data());
  // Saved first, because reporting may change errno.
  const int error = errno;
  Report(program, arguments[0] + ": " + std::strerror(error));
  return error == ENOENT ? 127 : 126;
}

}  // namespace orb::archivers
