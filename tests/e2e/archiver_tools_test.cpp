// pkzip and pkpak, as built beside orb, on the command lines ORB writes: the options, the modes
// of the archives, and the DOS command lines of the program's runner. Their archives are read
// back with Info-ZIP's unzip and with arc; the formats' methods are in archivers_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "archive_listings.h"
#include "fake_host.h"
#include "hosts/posix/posix_command_runner.h"
#include "hosts/posix/posix_files.h"
#include "temp_folder.h"

namespace orb {
namespace {

using testing::NodelistText;
using testing::TempFolder;
using testing::Words;

// Makes one shell word of the text. Inside single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and opens the string again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A status of -1 means that the shell could not be started or did not exit normally.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a shell command with no standard input; a tool that would hang is stopped by `timeout`.
Result Shell(const std::string& command) {
  // Standard error goes to a file here, since popen gives only one stream. The folder must last
  // until that file is read below.
  TempFolder scratch;
  Result result;
  // The parentheses make both redirections cover the whole command, including chains such as "cd
  // folder && tool".
  const std::string line = "(" + command + ") </dev/null 2>" + Quote(scratch.Host("stderr"));
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  // Reads to the end of the pipe before pclose, so a command with much output is neither blocked
  // nor cut off. Appending by length keeps zero bytes, which extracted entries may hold.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = scratch.Read("stderr");
  return result;
}

// Looks through PATH as a shell would. An unset PATH gives no directories and so false; an empty
// element, as in "/a::/b", leaves the bare program name, which is looked up in the current
// directory.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path == nullptr ? "" : path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (access((std::filesystem::path(directory) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body. The
// argument must be a string literal, because it is joined to the literals beside it.
#define SKIP_WITHOUT(program)                                                       \
  if (!OnPath(program))                                                             \
  GTEST_SKIP() << "'" program                                                       \
                  "' is not installed on this host (scripts/install-deps installs " \
                  "it); the tests read the archives with it"

// The full path keeps a program of the same name on PATH from being run instead.
std::string Tool(const std::string& name) {
  return std::string(ORB_BUILD_DIR) + "/" + name;
}

// `options` are words as ORB writes them, passed without quoting.
Result RunTool(const std::string& name, const std::string& options, const std::string& archive,
               const std::vector<std::string>& files) {
  // The options stay unquoted so that the shell splits "-ex -m" into two words, and an empty
  // string adds none. The paths are quoted, so each stays one word.
  std::string command = "timeout 60 " + Quote(Tool(name)) + " " + options + " " + Quote(archive);
  for (const std::string& file : files) command += " " + Quote(file);
  return Shell(command);
}

// A nodelist folder and an archive folder, as ORB is configured for them.
struct Layout {
  // The members declared below are already initialised when this body runs, so the nodelist text
  // is ready to be written.
  Layout() {
    folder.Put("NODELIST/NODELIST.123", nodelist);
    folder.PutDirectory("NLARC");
  }
  TempFolder folder;
  std::string nodelist = NodelistText(123);
  std::string Nodelist(const std::string& name = "NODELIST.123") const {
    return folder.Host("NODELIST/" + name);
  }
  std::string Archive(const std::string& name) const { return folder.Host("NLARC/" + name); }
  std::vector<std::string> ArchiveFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "NLARC")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

std::vector<std::string> ZipNames(const std::string& archive) {
  return Words(Shell("unzip -Z1 " + Quote(archive)).out);
}

// With -p, unzip writes only the entry's bytes to standard output, so the result can be compared
// with the original text.
std::string ZipEntry(const std::string& archive, const std::string& name) {
  return Shell("unzip -p " + Quote(archive) + " " + Quote(name)).out;
}

std::vector<std::string> ArcNames(const std::string& archive) {
  return testing::ArcListedNames(Shell("arc l " + Quote(archive)).out);
}

// arc extracts into the current folder, so it runs in a fresh one, and the archive's path must
// still be valid after the cd.
std::string ArcEntry(const std::string& archive, const std::string& name) {
  TempFolder out;
  Shell("cd " + Quote(out.Host()) + " && arc x " + Quote(archive) + " " + Quote(name));
  return out.Read(name);
}

using Names = std::vector<std::string>;

TEST(Pkzip, MoveTakesTheNodelistAwayButLeavesItsFolder) {
  SKIP_WITHOUT("unzip");
  // Each spelling gets a new layout, since a move deletes the nodelist that the next one needs.
  for (const char* options : {"-m", "-ex -m", "/M"}) {
    SCOPED_TRACE(options);
    Layout layout;
    const std::string archive = layout.Archive("NODELIST.Z23");
    const Result result = RunTool("pkzip", options, archive, {layout.Nodelist()});
    EXPECT_EQ(result.err, "");
    // The entry is compared as well as the file's absence, so a tool that deleted the list without
    // storing it would fail.
    EXPECT_EQ(ZipEntry(archive, "NODELIST.123"), layout.nodelist);
    EXPECT_FALSE(std::filesystem::exists(layout.Nodelist()));
    EXPECT_TRUE(std::filesystem::is_directory(layout.folder.path() / "NODELIST"));
  }
}

TEST(Pkzip, NamesThatLookLikeOptionsOrStandardInputAreFiles) {
  SKIP_WITHOUT("unzip");
  TempFolder folder;
  folder.Put("-", "a file called dash");
  folder.Put("-x", "a file called dash x");
  // Words after the archive name must be taken as files, even "-x" and "-". Standard input is
  // /dev/null, so a tool that read it for "-" would store an empty entry and fail the last check.
  const Result result = Shell("cd " + Quote(folder.Host()) + " && timeout 60 " +
                              Quote(Tool("pkzip")) + " -ex OUT.Z01 -x -");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ZipNames(folder.Host("OUT.Z01")), (Names{"-x", "-"}));
  EXPECT_EQ(ZipEntry(folder.Host("OUT.Z01"), "-"), "a file called dash");
}

TEST(Pkpak, MoveTakesTheNodelistAway) {
  SKIP_WITHOUT("arc");
  Layout layout;
  const std::string archive = layout.Archive("NODELIST.A23");
  EXPECT_EQ(RunTool("pkpak", "-OC -M", archive, {layout.Nodelist()}).err, "");
  EXPECT_EQ(ArcEntry(archive, "NODELIST.123"), layout.nodelist);
  EXPECT_FALSE(std::filesystem::exists(layout.Nodelist()));
}

// The mode of a file, as `ls -l` would show its permission bits.
std::filesystem::perms Mode(const std::string& file) {
  // The mask drops the file type and keeps the permission bits together with set-user-ID,
  // set-group-ID and sticky.
  return std::filesystem::status(file).permissions() & std::filesystem::perms::mask;
}

TEST(ArchiverTools, ANewArchiveHasTheModeTheUmaskLeaves) {
  using std::filesystem::perms;
  struct Case {
    const char* umask;
    perms mode;
  };
  // Each mode is 0666 with the umask's bits taken away: 0666 without 027 is 0640.
  const Case cases[] = {
      {"022", perms(0644)}, {"027", perms(0640)}, {"077", perms(0600)}, {"002", perms(0664)}};
  for (const char* tool : {"pkzip", "pkpak"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tool) + " under umask " + c.umask);
      Layout layout;
      const std::string archive =
          layout.Archive(tool == std::string("pkzip") ? "NODELIST.Z23" : "NODELIST.A23");
      // The umask is set in the child shell, so neither the test process nor the next case
      // inherits it.
      const Result result =
          Shell(std::string("umask ") + c.umask + " && timeout 60 " + Quote(Tool(tool)) + " " +
                Quote(archive) + " " + Quote(layout.Nodelist()));
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      ASSERT_TRUE(std::filesystem::exists(archive));
      EXPECT_EQ(Mode(archive), c.mode);
    }
  }
}

TEST(ArchiverTools, AnArchiveThatWasThereKeepsItsMode) {
  SKIP_WITHOUT("unzip");
  SKIP_WITHOUT("arc");
  using std::filesystem::perms;
  for (const char* tool : {"pkzip", "pkpak"}) {
    for (const perms kept : {perms(0640), perms(0604), perms(0666)}) {
      // The mode is printed in decimal here: 0640 appears as 416.
      SCOPED_TRACE(std::string(tool) + " on an archive of mode " +
                   std::to_string(static_cast<unsigned>(kept)));
      Layout layout;
      const std::string archive =
          layout.Archive(tool == std::string("pkzip") ? "NODELIST.Z23" : "NODELIST.A23");
      ASSERT_EQ(RunTool(tool, "", archive, {layout.Nodelist()}).status, 0);
      // Set only once the archive exists, and before the second run, whose result is what the test
      // is about.
      std::filesystem::permissions(archive, kept);
      layout.folder.Put("NODELIST/NODELIST.124", NodelistText(124));
      // Under umask 077 a newly created file would get 0600 at most, which is none of the three
      // modes, so a rewrite that lost the old mode shows.
      const Result result = Shell("umask 077 && timeout 60 " + Quote(Tool(tool)) + " -u " +
                                  Quote(archive) + " " + Quote(layout.Nodelist("NODELIST.124")));
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      EXPECT_EQ(Mode(archive), kept);
      const Names names = tool == std::string("pkzip") ? ZipNames(archive) : ArcNames(archive);
      // Both names prove that the archive was really rewritten; an untouched file would keep its
      // mode too.
      EXPECT_EQ(names, (Names{"NODELIST.123", "NODELIST.124"}));
    }
  }
}

TEST(ArchiverTools, AnOptionWithoutCounterpartIsReportedAndSkipped) {
  SKIP_WITHOUT("unzip");
  SKIP_WITHOUT("arc");
  struct Case {
    const char* tool;
    const char* options;
    const char* archive;
    const char* report;
  };
  const Case cases[] = {
      {"pkzip", "-xyz -ex", "NODELIST.Z23",
       "pkzip: option -xyz has no counterpart here; skipped\n"},
      {"pkzip", "-ex /K", "NODELIST.Z23", "pkzip: option /K has no counterpart here; skipped\n"},
      {"pkpak", "-OC -A -xyz", "NODELIST.A23",
       "pkpak: option -xyz has no counterpart here; skipped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.options);
    Layout layout;
    const std::string archive = layout.Archive(c.archive);
    const Result result = RunTool(c.tool, c.options, archive, {layout.Nodelist()});
    EXPECT_EQ(result.status, 0);
    // The whole of standard error is compared, so the other options on the line must be accepted
    // without a report.
    EXPECT_EQ(result.err, c.report);
    const bool zip = c.tool == std::string("pkzip");
    EXPECT_EQ(zip ? ZipNames(archive) : ArcNames(archive), Names{"NODELIST.123"});
  }
}

TEST(ArchiverTools, MissingArchiveOrFilesGiveUsageAndFail) {
  // The sets cover no words at all, options alone, and an archive without files, with and without
  // options.
  const char* argument_sets[] = {"", "-ex", "-OC -A", "-OC -A ARCHIVE.X01", "ARCHIVE.X01"};
  for (const char* tool : {"pkzip", "pkpak"}) {
    for (const char* arguments : argument_sets) {
      SCOPED_TRACE(std::string(tool) + " " + arguments);
      TempFolder folder;
      const Result result =
          Shell("cd " + Quote(folder.Host()) + " && " + Quote(Tool(tool)) + " " + arguments);
      EXPECT_NE(result.status, 0);
      // The usage line is searched for rather than compared whole, as other reports may stand
      // beside it.
      EXPECT_NE(result.err.find("usage: " + std::string(tool)), std::string::npos) << result.err;
      // Nothing may be created on this path, not even an empty ARCHIVE.X01.
      EXPECT_TRUE(folder.Snapshot().empty());
    }
  }
}

TEST(ArchiverTools, RunFromDosCommandLinesThroughTheCommandRunner) {
  SKIP_WITHOUT("unzip");
  SKIP_WITHOUT("arc");
  TempFolder folder;
  const std::string nodelist = NodelistText(123);
  // The folders are in mixed and lower case while the command lines name them in capitals, so the
  // runner has to match DOS paths whatever their case.
  folder.Put("NodeList/NODELIST.123", nodelist);
  folder.PutDirectory("nlarc");
  // D: stands for the temporary folder, so D:\NLARC\NODELIST.Z23 is its nlarc/NODELIST.Z23.
  posix::PosixFiles files(testing::DriveDAt(folder.Host()));
  posix::PosixCommandRunner runner(files, ORB_BUILD_DIR);
  struct Case {
    const char* line;
    const char* archive;
    bool zip;
  };
  const Case cases[] = {
      {"PKZIP -ex D:\\NLARC\\NODELIST.Z23 D:\\NODELIST\\NODELIST.123", "NODELIST.Z23", true},
      {"PKPAK -OC -A D:\\NLARC\\NODELIST.A23 D:\\NODELIST\\NODELIST.123", "NODELIST.A23", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string output;
    // Output arrives in chunks and a name may be split between two, so they are joined and
    // searched only after the run.
    EXPECT_EQ(runner.Run(c.line, [&](std::string_view chunk) { output += chunk; }), host::kOk);
    EXPECT_NE(output.find("NODELIST.123"), std::string::npos) << output;
    // Read through the lower-case name, which shows that the existing folder was used and no
    // second NLARC was needed.
    const std::string archive = folder.Host(std::string("nlarc/") + c.archive);
    EXPECT_EQ(c.zip ? ZipNames(archive) : ArcNames(archive), Names{"NODELIST.123"});
    EXPECT_EQ(c.zip ? ZipEntry(archive, "NODELIST.123") : ArcEntry(archive, "NODELIST.123"),
              nodelist);
  }
}

}  // namespace
}  // namespace orb
