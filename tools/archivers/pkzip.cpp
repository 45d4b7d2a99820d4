// pkzip: takes the PKZIP command lines that ORB writes and makes the archive with Info-ZIP zip.
//   pkzip [options] archive file...
// Options come first: words starting with "-" or "/", in any case. Names are stored without
// their directories. An option that zip cannot do is reported and skipped.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "front_end.h"

namespace {

constexpr const char* kMe = "pkzip";

}  // namespace

int main(int argc, char** argv) {
  using namespace orb::archivers;
  const CommandLine line = Split(argc, argv);
  std::string mode;
  std::string move;
  std::string level;
  for (std::size_t i = 0; i < line.options.size(); ++i) {
    const std::string& word = line.options[i];
    if (word == "a") {
      mode.clear();
    } else if (word == "u" || word == "f") {
      mode = "-" + word;
    } else if (word == "m") {
      move = "-m";
    } else if (word == "mu" || word == "mf") {
      move = "-m";
      mode = "-" + word.substr(1);
    } else if (word == "ex") {
      level = "-9";
    } else if (word == "en") {
      level = "-6";
    } else if (word == "ef") {
      level = "-3";
    } else if (word == "es") {
      level = "-1";
    } else if (word == "e0") {
      level = "-0";
    } else {
      Skipped(kMe, line.original[i]);
    }
  }
  if (line.operands.size() < 2) {
    Report("usage",
           std::string(kMe) + " [-a|-u|-f|-m|-mu|-mf] [-ex|-en|-ef|-es|-e0] archive file...");
    return 2;
  }
  const std::string archive = AsPath(line.operands.front());
  if (IsThereButNoFile(kMe, archive)) return 1;

  std::vector<std::string> zip = {"zip"};
  for (const std::string* option : {&mode, &move, &level}) {
    if (!option->empty()) zip.push_back(*option);
  }
  // zip adds ".zip" only to a name without an extension, as PKZIP adds ".ZIP".
  zip.insert(zip.end(), {"-j", archive, "--"});
  for (std::size_t i = 1; i < line.operands.size(); ++i) zip.push_back(AsPath(line.operands[i]));
  // Options from the environment could make zip prompt or read standard input.
  unsetenv("ZIPOPT");
  unsetenv("ZIP");
  const int null = open("/dev/null", O_RDONLY);
  if (null > STDIN_FILENO) {
    dup2(null, STDIN_FILENO);
    close(null);
  }
  return Exec(kMe, zip);
}
