// What the stand-in archivers pkzip and pkpak share: reading the options of a DOS archiver's
// command line and handing the work to the real archiver without a shell in between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orb::archivers {

// The command line split: the option words, in lower case without their "-" or "/", then the
// archive and the files, each as the word it was.
struct CommandLine {
  std::vector<std::string> options;   // "ex" for "-EX" or "/ex"
  std::vector<std::string> original;  // the option words as given, for reports
  std::vector<std::string> operands;  // archive, then files
};

CommandLine Split(int argc, char** argv);

// The archivers take a word starting with "-" for an option and "-" alone for standard input:
// such a name is given as "./-x".
std::string AsPath(std::string_view name);

// Reports on standard error, each line starting with the program's name.
void Report(std::string_view program, std::string_view text);

// An option that the real archiver cannot do.
void Skipped(std::string_view program, std::string_view option);

// True, after reporting it, when `archive` names something that is there but no file (a FIFO,
// a socket, a device): the archiver would wait on it for good.
bool IsThereButNoFile(std::string_view program, const std::string& archive);

// Replaces this process with `arguments[0]`, found on PATH; returns only when that failed,
// after reporting it, with the exit status to give (127 not found, 126 not executable).
int Exec(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace orb::archivers
