/*
 * Runs real shell scripts, written into temporary folders, through a command runner and compares
 * what they print with what the command line should have given them. Bench joins a PATH folder, a
 * folder serving as drive D: and a runner over both; RunLine sends one line through a runner and
 * gathers its error and output in an Outcome. Because SHOW prints its arguments one per line,
 * splitting, name resolution and conversion to UTF-8 can be read off the output. The last tests
 * look at the child process itself: how it is started, which descriptors it holds and which
 * signals it ignores.
 */
#include "hosts/posix/posix_command_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fake_host.h"
#include "hosts/posix/posix_files.h"
#include "temp_folder.h"
#include "text/cp437.h"

namespace orb {
namespace {

using orb::testing::DriveDAt;
using orb::testing::TempFolder;

// Prints each argument on a line of its own.
constexpr const char* kShowArguments = "for word in \"$@\"; do printf '%s\\n' \"$word\"; done\n";

void PutProgram(const TempFolder& folder, const std::string& name, const std::string& body,
                bool executable = true) {
  // The "#!" line goes in front here, so callers pass the body alone. A program that must lack
  // this line, or name another interpreter, is written with folder.Put directly.
  folder.Put(name, "#!/bin/sh\n" + body);
  using std::filesystem::perms;
  // Replaces the whole mode, so the result does not depend on the umask. With executable false no
  // execute bit is left: the file is there by name, but the lookup has to pass over it.
  std::filesystem::permissions(
      folder.path() / name, executable ? perms::owner_all | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec
                                       : perms::owner_read | perms::owner_write);
}

struct Outcome {
  // RunLine overwrites this in each run; -1 is a value that no case here expects.
  host::DosError error = -1;
  std::string output;
  // The same bytes as output, but piece by piece, so that a test can tell a callback that was
  // never called from one called with nothing.
  std::vector<std::string> chunks;
};

Outcome RunLine(host::CommandRunner& runner, std::string_view line) {
  Outcome outcome;
  // The callback writes into the local outcome, so it relies on being called before Run returns.
  // Both members copy the chunk, as a string_view does not own its bytes.
  outcome.error = runner.Run(line, [&](std::string_view chunk) {
    outcome.output += chunk;
    outcome.chunks.emplace_back(chunk);
  });
  return outcome;
}

// What SHOW prints for these words: each followed by a line feed, and nothing at all for an empty
// list, since its loop then has no round.
std::string Lines(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word + "\n";
  return text;
}

// A PATH folder holding SHOW, a folder as drive D:, and a runner over both.
struct Bench {
  // The file is called "show" while most lines say SHOW, so these runs depend on the lookup that
  // ignores case.
  Bench() { PutProgram(bin, "show", kShowArguments); }
  // The order of the members matters: files is built from the path of data, and runner from files
  // and the path of bin. Destruction goes the other way, so both folders outlast the runner.
  TempFolder bin;
  TempFolder data;
  posix::PosixFiles files{DriveDAt(data.Host())};
  posix::PosixCommandRunner runner{files, bin.Host()};
};

// Arrives as output of the run, not as an error: the result is still kOk. It ends in CR LF, unlike
// the lines of the scripts.
constexpr const char* kBadCommand = "Bad command or file name\r\n";

TEST(PosixCommandRunner, RunsCommandLinesOfUpTo124Characters) {
  struct Case {
    std::string line;
    host::DosError error;
    std::string output;
  };
  // "SHOW " takes 5 characters, so 119 more make 124 and still run, while 120 make 125 and give
  // error 5 with no output. "SHOW x" takes 6, so 118 trailing blanks are the most that fit. A line
  // of 124 blanks is within the limit and runs nothing.
  const Case cases[] = {
      {"SHOW " + std::string(119, 'x'), host::kOk, std::string(119, 'x') + "\n"},
      {"SHOW " + std::string(120, 'x'), 5, ""},
      // Blanks count too: the limit is on the line as the system built it.
      {"SHOW x" + std::string(118, ' '), host::kOk, "x\n"},
      {"SHOW x" + std::string(119, ' '), 5, ""},
      {std::string(124, ' '), host::kOk, ""},
  };
  Bench bench;
  for (const Case& c : cases) {
    // The length identifies a case better than a long run of one character would.
    SCOPED_TRACE(c.line.size());
    const Outcome outcome = RunLine(bench.runner, c.line);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.output, c.output);
  }
}

TEST(PosixCommandRunner, SplitsAtRunsOfBlanksAndKnowsNoQuoting) {
  // Quote marks are ordinary characters: "d e" in quotes arrives as two words, each still carrying
  // its mark. Leading and trailing blanks make no empty words.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"  SHOW   a  b \t c  ", {"a", "b", "c"}},
      {"SHOW \"d e\" 'f g'", {"\"d", "e\"", "'f", "g'"}},
      {"SHOW", {}},
  };
  Bench bench;
  for (const auto& [line, words] : cases) {
    const Outcome outcome = RunLine(bench.runner, line);
    EXPECT_EQ(outcome.error, host::kOk) << line;
    EXPECT_EQ(outcome.output, Lines(words)) << line;
  }
  // A line without a word succeeds without calling the callback, so it does not bring the "Bad
  // command" text either.
  for (const char* empty : {"", " ", " \t "}) {
    const Outcome outcome = RunLine(bench.runner, empty);
    EXPECT_EQ(outcome.error, host::kOk);
    EXPECT_TRUE(outcome.chunks.empty()) << outcome.output;
  }
}

TEST(PosixCommandRunnerLookup, SearchesEachPathFolderExactlyThenIgnoringCase) {
  TempFolder first;
  TempFolder second;
  // "Tool" and "tool" have to be two files, which takes a file system that tells upper from lower
  // case.
  for (const char* name : {"show", "Tool", "tool", "\xC3\xA4rc"}) {
    PutProgram(first, name, std::string("echo first ") + name + "\n");
  }
  PutProgram(first, "pkzip", "echo first pkzip\n", false);  // not executable
  // A directory normally has execute bits too, so looking at the bits alone would take it for a
  // program.
  first.PutDirectory("prog");
  for (const char* name : {"Show", "pkzip", "other"}) {
    PutProgram(second, name, std::string("echo second ") + name + "\n");
  }
  // In code page 437 \x84 is ä and \x8E is Ä. RC matches the file's "rc", but Ä does not match its
  // ä, so ignoring case stops at the ASCII letters here.
  const std::pair<const char*, std::string> cases[] = {
      {"show", "first show\n"},
      {"SHOW", "first show\n"},
      // The folders' order counts before case: the first folder's match wins.
      {"Show", "first show\n"},
      {"tool", "first tool\n"},
      {"Tool", "first Tool\n"},
      {"TOOL", "first Tool\n"},  // "T" comes before "t" in byte order
      {"PKZIP", "second pkzip\n"},
      {"Other", "second other\n"},
      {"PROG", kBadCommand},
      {"MISSING", kBadCommand},
      // A word of code page 437 names its UTF-8 host file.
      {"\x84RC", "first \xC3\xA4rc\n"},
      {"\x8ERC", kBadCommand},
  };
  Bench bench;
  // Only the bench's files are used; this runner has a search path of its own, two folders joined
  // by a colon, and so never sees the bench's SHOW.
  posix::PosixCommandRunner runner(bench.files, first.Host() + ":" + second.Host());
  for (const auto& [line, output] : cases) {
    const Outcome outcome = RunLine(runner, line);
    EXPECT_EQ(outcome.error, host::kOk) << line;
    EXPECT_EQ(outcome.output, output) << line;
    // The diagnostic line learns what was not found and where it was looked for; after a run
    // that found its program, nothing.
    const std::optional<host::ProgramNotFound> missing = runner.LastProgramNotFound();
    // The order of the cases counts: the program named with \x84 is found right after two misses,
    // so a report left over from them would show up here.
    EXPECT_EQ(missing.has_value(), output == kBadCommand) << line;
    if (missing) {
      // Each line in the table is a single word, so the whole line is the program's name, reported
      // in UTF-8 and in the case it was typed in.
      EXPECT_EQ(missing->name, text::cp437::TextToUtf8(line));
      EXPECT_EQ(missing->searched, "PATH " + first.Host() + ":" + second.Host());
    }
  }
}

TEST(PosixCommandRunnerLookup, AProgramGivenWithADirectoryIsADosName) {
  Bench bench;
  PutProgram(bench.data, "bin/run", "echo ran \"$@\"\n");
  PutProgram(bench.data, "bin/data.txt", "echo not a program\n", false);
  // With a directory in front, the PATH folders play no part; the name is resolved through drive
  // D:, with either slash and in any case. A missing file, a directory, a file without execute
  // bits, an unknown drive and a character not allowed in a DOS name all end in the same message.
  const std::pair<const char*, std::string> cases[] = {
      {"D:\\BIN\\RUN x", "ran x\n"},      {"d:/Bin/Run", "ran\n"},
      {"D:\\BIN\\NOPE", kBadCommand},     {"D:\\BIN", kBadCommand},
      {"D:\\BIN\\DATA.TXT", kBadCommand}, {"Q:\\BIN\\RUN", kBadCommand},
      {"D:\\BI|N\\RUN", kBadCommand},
  };
  for (const auto& [line, output] : cases) {
    const Outcome outcome = RunLine(bench.runner, line);
    EXPECT_EQ(outcome.error, host::kOk) << line;
    EXPECT_EQ(outcome.output, output) << line;
  }
}

TEST(PosixCommandRunner, ResolvesDosNameArgumentsToHostPaths) {
  Bench bench;
  bench.data.Put("NodeList/NODELIST.123");
  bench.data.PutDirectory("nlarc");
  bench.data.Put("\xC3\x84rc/\xC3\xA4.123");
  std::string rooted = bench.data.path().string();  // the folder's own path, in DOS form
  // Turns a path such as /tmp/x into \tmp\x, a DOS name without a drive letter. It becomes part of
  // a command line, so it must hold no blanks, and at most 97 characters: "SHOW " and
  // \NODELIST\NODELIST.123 take 27 of the 124.
  std::replace(rooted.begin(), rooted.end(), '/', '\\');
  // Existing parts take the spelling they have on the host, so NLARC becomes nlarc. Only the last
  // part may be missing, and it then stays as given; with the folder NOPE missing, the whole word
  // is left alone. A relative word with forward slashes is not looked up, although such a file
  // exists on D:.
  const std::pair<std::string, std::string> cases[] = {
      {rooted + "\\NODELIST\\NODELIST.123", bench.data.Host("NodeList/NODELIST.123")},
      {"D:\\NODELIST\\NODELIST.123", bench.data.Host("NodeList/NODELIST.123")},
      {"d:\\nodelist\\nodelist.123", bench.data.Host("NodeList/NODELIST.123")},
      {"D:\\NLARC\\NODELIST.Z23", bench.data.Host("nlarc/NODELIST.Z23")},  // new: as given
      {"D:\\NLARC\\", bench.data.Host("nlarc") + "/"},
      {"D:NODELIST", bench.data.Host("NodeList")},
      {"D:\\\x8ERC\\\x84.123", bench.data.Host("\xC3\x84rc/\xC3\xA4.123")},
      // Not DOS names, or names that do not resolve: passed as written.
      {"-ex", "-ex"},
      {"/x", "/x"},
      {"nodelist/nodelist.123", "nodelist/nodelist.123"},
      {"Q:\\NLARC\\NODELIST.Z23", "Q:\\NLARC\\NODELIST.Z23"},
      {"D:\\NOPE\\NODELIST.Z23", "D:\\NOPE\\NODELIST.Z23"},
      {"D:\\A|B", "D:\\A|B"},
      // Words of code page 437 reach the program in UTF-8, whether names or not.
      {"-e\x84", "-e\xC3\xA4"},
      {"D:\\\x84\\\x9C", "D:\\\xC3\xA4\\\xC2\xA3"},
  };
  for (const auto& [word, host] : cases) {
    const Outcome outcome = RunLine(bench.runner, "SHOW " + word);
    EXPECT_EQ(outcome.error, host::kOk) << word;
    EXPECT_EQ(outcome.output, host + "\n") << word;
  }
}

TEST(PosixCommandRunner, ShellSyntaxReachesTheProgramAsPlainBytes) {
  Bench bench;
  TempFolder victim;
  const std::string v = victim.Host();
  // Read by a shell, most of these lines would create a file in the victim folder; the last one
  // would be expanded instead. No word holds a blank, as the runner would split it there.
  const std::vector<std::string> cases[] = {
      {"a;touch", v + "/semicolon"},      {"a", "|", "touch", v + "/pipe"},
      {"a|touch", v + "/pipe2"},          {"a", "&&", "touch", v + "/and"},
      {"a&", "touch", v + "/background"}, {"$(touch", v + "/substitution)"},
      {"`touch", v + "/backquote`"},      {">" + v + "/redirected"},
      {"a\ntouch", v + "/newline"},       {"*", "$PATH", "~"},
  };
  for (const std::vector<std::string>& words : cases) {
    std::string line = "SHOW";
    for (const std::string& word : words) line += " " + word;
    const Outcome outcome = RunLine(bench.runner, line);
    EXPECT_EQ(outcome.error, host::kOk) << line;
    EXPECT_EQ(outcome.output, Lines(words)) << line;
  }
  // The output alone would not show a command that ran on the side, so the folder is checked as
  // well.
  EXPECT_TRUE(victim.Snapshot().empty());
}

TEST(PosixCommandRunner, OutputArrivesWhileTheProgramRuns) {
  Bench bench;
  // Prints its second line only once the runner has passed the first one on.
  PutProgram(bench.bin, "waiter",
             "printf 'first\\n'\n"
             "i=0\n"
             "while [ ! -e \"$1\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done\n"
             "if [ -e \"$1\" ]; then printf 'second\\n'; else printf 'late\\n'; fi\n");
  // The script looks for this file up to 100 times, 0.1 seconds apart. A runner that held the
  // output back until the end would therefore get "late" after some ten seconds, and the test
  // would fail rather than hang.
  TempFolder signal;
  const std::string seen = signal.Host("seen");
  std::string output;
  int chunks = 0;
  const host::DosError error = bench.runner.Run("WAITER " + seen, [&](std::string_view chunk) {
    output += chunk;
    ++chunks;
    // Compares all output so far, not the chunk, since the first line may come in pieces. Once the
    // second line arrives the condition no longer holds.
    if (output == "first\n") signal.Put("seen");
  });
  EXPECT_EQ(error, host::kOk);
  EXPECT_EQ(output, "first\nsecond\n");
  // The second line is printed only after a callback has seen the first, so one chunk cannot hold
  // both; more than two are allowed.
  EXPECT_GE(chunks, 2);
}

TEST(PosixCommandRunner, StandardOutputAndErrorShareOneStream) {
  Bench bench;
  // The middle line goes to standard error. It keeps its place only if both descriptors lead to
  // the same stream; two streams read separately could swap the lines.
  PutProgram(bench.bin, "both", "echo out; echo err >&2; echo out again\n");
  const Outcome outcome = RunLine(bench.runner, "BOTH");
  EXPECT_EQ(outcome.error, host::kOk);
  EXPECT_EQ(outcome.output, "out\nerr\nout again\n");
}

TEST(PosixCommandRunner, IgnoresTheExitStatus) {
  // The last ending stops the shell by a signal, so there is no exit status at all. In each case
  // "echo after" is never reached.
  const char* endings[] = {"exit 0", "exit 3", "exit 255", "kill -9 $$"};
  Bench bench;
  for (const char* ending : endings) {
    PutProgram(bench.bin, "ends", std::string("echo before\n") + ending + "\necho after\n");
    const Outcome outcome = RunLine(bench.runner, "ENDS");
    EXPECT_EQ(outcome.error, host::kOk) << ending;
    EXPECT_EQ(outcome.output, "before\n") << ending;
  }
}

// A program file without "#!" is a shell script, as a POSIX shell takes it, and gets its
// arguments; one that cannot be executed at all is reported in one line and is no failure.
TEST(PosixCommandRunner, AProgramThatCannotBeExecutedIsReportedAndTheRunGoesOn) {
  Bench bench;
  // Without a "#!" line the system refuses to execute the file as a program, so the arguments
  // arrive only if a shell is then given the script.
  bench.bin.Put("noformat", "printf 'script:%s\\n' \"$@\"\n");
  bench.bin.Put("nointerpreter", "#!/nonexistent/interpreter\necho never\n");
  for (const char* name : {"noformat", "nointerpreter"}) {
    // Without execute bits the lookup would pass over both files and answer "Bad command or file
    // name", and execution would never be tried.
    std::filesystem::permissions(bench.bin.path() / name, std::filesystem::perms::owner_all);
  }
  const Outcome script = RunLine(bench.runner, "NOFORMAT one two");
  EXPECT_EQ(script.error, host::kOk);
  EXPECT_EQ(script.output, "script:one\nscript:two\n");

  const Outcome broken = RunLine(bench.runner, "nointerpreter x");
  EXPECT_EQ(broken.error, host::kOk);
  // The program file does exist; the system's message is about the interpreter named in its first
  // line.
  EXPECT_EQ(broken.output, "nointerpreter: cannot execute: No such file or directory\r\n");
}

// Descriptor number -> what it refers to, as /proc shows it.
std::map<int, std::string> OpenDescriptors(const std::string& ls_output) {
  std::map<int, std::string> descriptors;
  std::istringstream lines(ls_output);
  for (std::string line; std::getline(lines, line);) {
    // In "... 64 3 -> /dev/null" the number lies between the last blank before the arrow and the
    // arrow itself, and the target starts four characters after it. The "total" line of ls has no
    // arrow and is skipped.
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::size_t number = line.rfind(' ', arrow - 1) + 1;
    descriptors[std::stoi(line.substr(number, arrow - number))] = line.substr(arrow + 4);
  }
  return descriptors;
}

// Listing the folder opens a descriptor too, which is counted each time, so only the difference
// between two calls means something.
std::size_t CountOwnDescriptors() {
  const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// What this test process was itself given to pass on: its descriptors without close-on-exec.
std::map<int, std::string> InheritableDescriptors() {
  std::map<int, std::string> descriptors;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int number = std::stoi(entry.path().filename().string());
    const int flags = fcntl(number, F_GETFD);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    // An entry that has gone by the time it is looked at, such as a descriptor closed meanwhile,
    // is left out instead of ending the test.
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0 && !error) descriptors[number] = target.string();
  }
  return descriptors;
}

TEST(PosixCommandRunner, TheChildGetsNullInputOneOutputAndNoneOfOurFiles) {
  if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "this host has no /proc";
  Bench bench;
  bench.data.Put("HELD.TXT");
  // Stays open during the run, so that a child inheriting the program's open files would show it.
  const host::DosResult<host::FileHandle> held = bench.files.OpenRead("D:\\HELD.TXT");
  ASSERT_TRUE(held.ok());
  // ls lists the shell's descriptors, which are the ones the runner gave it.
  PutProgram(bench.bin, "fds", "ls -l /proc/$$/fd\n");
  // Our own standard input is something else than the null device for the run.
  const int saved_input = dup(0);
  ASSERT_GE(saved_input, 0);
  const int stand_in = open(bench.data.Host("HELD.TXT").c_str(), O_RDONLY);
  ASSERT_GE(stand_in, 0);
  dup2(stand_in, 0);
  close(stand_in);
  // Taken once the input is in place and compared before it is put back, so both counts cover the
  // same set. A pipe end or output file left open by the runner would raise the second.
  const std::size_t before = CountOwnDescriptors();
  const Outcome outcome = RunLine(bench.runner, "FDS");
  EXPECT_EQ(CountOwnDescriptors(), before);
  // Put back before the ASSERT, which leaves the test when it fails and would leave later tests
  // with the wrong input.
  dup2(saved_input, 0);
  close(saved_input);
  ASSERT_EQ(outcome.error, host::kOk);

  const std::map<int, std::string> descriptors = OpenDescriptors(outcome.output);
  ASSERT_TRUE(descriptors.contains(0) && descriptors.contains(1) && descriptors.contains(2))
      << outcome.output;
  EXPECT_EQ(descriptors.at(0), "/dev/null");
  // Its output is the runner's file in memory (a pipe where the host makes none).
  EXPECT_EQ(descriptors.at(1).rfind("/memfd:orb-output", 0), 0u) << outcome.output;
  EXPECT_EQ(descriptors.at(2), descriptors.at(1));
  const std::map<int, std::string> inheritable = InheritableDescriptors();
  // Descriptors above 2 are allowed if this process was itself given them, with the same number
  // and target. Others may belong to the shell, such as the script it is reading, but none may be
  // a pipe or the held file.
  for (const auto& [number, target] : descriptors) {
    if (number <= 2) continue;
    const auto given = inheritable.find(number);
    if (given != inheritable.end() && given->second == target) continue;
    EXPECT_NE(target.rfind("pipe:", 0), 0u) << number << " -> " << target;
    // /proc shows paths with symbolic links resolved, so the expected path has to be resolved as
    // well.
    EXPECT_NE(target, std::filesystem::canonical(bench.data.Host("HELD.TXT")).string());
  }
  EXPECT_EQ(bench.files.Close(held.value), host::kOk);
}

TEST(PosixCommandRunner, TheChildGetsSigpipeBackAtItsDefault) {
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "this host has no /proc";
  Bench bench;
  // $$ is the shell's own process, which the runner started, and not that of sed.
  PutProgram(bench.bin, "ignored", "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status\n");
  // The host ignores SIGPIPE for itself; a child that kept that would not stop on a closed pipe.
  void (*const saved)(int) = signal(SIGPIPE, SIG_IGN);
  const Outcome outcome = RunLine(bench.runner, "IGNORED");
  // Restored before the ASSERT can leave the test.
  signal(SIGPIPE, saved);
  ASSERT_EQ(outcome.error, host::kOk);
  const unsigned long long ignored = std::stoull(outcome.output, nullptr, 16);
  // SigIgn is a hexadecimal mask in which signal n has bit n - 1; SIGPIPE is 13 on Linux, so its
  // bit is 0x1000.
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << outcome.output;
}

}  // namespace
}  // namespace orb
