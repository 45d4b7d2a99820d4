// The Windows command runner: the program word found as the command interpreter found it, a
// batch file run through cmd.exe, the child's output through one pipe, and the DOS limits.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/win32/win32_command_runner.h"
#include "hosts/win32/win32_files.h"
#include "hosts/win32/win32_text.h"
#include "win32_folder.h"

namespace orb {
namespace {

struct Site {
  testing::Win32Folder folder;
  win32::Win32Files files;

  // A runner whose PATH is the folders given, below the site, as is its program folder.
  win32::Win32CommandRunner Runner(std::initializer_list<const char*> path,
                                   const char* program_folder = nullptr) {
    std::wstring search;
    for (const char* directory : path) {
      if (!search.empty()) search += L';';
      search += (folder.path() / directory).wstring();
    }
    const std::wstring program =
        program_folder == nullptr ? std::wstring() : (folder.path() / program_folder).wstring();
    return win32::Win32CommandRunner(files, program, search);
  }

  // The path below the site, in capitals: how Windows spells what it found may differ in case.
  std::string Leaf(const std::wstring& path) const {
    std::string leaf = win32::DosFromWide(path.substr(folder.path().wstring().size() + 1), '?');
    for (char& c : leaf) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return leaf;
  }
};

std::string Output(win32::Win32CommandRunner& runner, std::string_view line,
                   host::DosError* error = nullptr) {
  std::string output;
  const host::DosError result =
      runner.Run(line, [&output](std::string_view part) { output += part; });
  if (error != nullptr) *error = result;
  return output;
}

// A bare word is tried as .COM, .EXE, .BAT, .CMD in each folder in turn: the current one first,
// then PATH's.
TEST(Win32CommandRunner, FindsTheProgramWordAsTheCommandInterpreterDid) {
  Site site;
  for (const char* file : {"ONE\\TOOL.CMD", "ONE\\TOOL.BAT", "TWO\\TOOL.EXE", "TWO\\OTHER.BAT",
                           "ONE\\DATA.TXT", "TWO\\NOEXT"}) {
    site.folder.Put(file);
  }
  site.folder.PutDirectory("ONE\\FOLDER.BAT");
  win32::Win32CommandRunner runner = site.Runner({"ONE", "TWO"});
  const struct {
    const char* word;
    const char* found;  // below the site; "" for none
  } cases[] = {
      {"TOOL", "ONE\\TOOL.BAT"},
      {"tool", "ONE\\TOOL.BAT"},
      {"TOOL.EXE", "TWO\\TOOL.EXE"},
      {"OTHER", "TWO\\OTHER.BAT"},
      {"DATA.TXT", "ONE\\DATA.TXT"},
      {"DATA", ""},
      {"NOEXT", ""},
      {"FOLDER", ""},
      {"MISSING", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<std::wstring> found = runner.FindProgram(c.word);
    if (std::string_view(c.found).empty()) {
      EXPECT_FALSE(found.has_value()) << win32::DosFromWide(found.value_or(L""), '?');
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(site.Leaf(*found), c.found);
    }
  }
  // A word with a folder is looked for there alone.
  const std::optional<std::wstring> named = runner.FindProgram(site.folder.Dos() + "TWO\\TOOL");
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(site.Leaf(*named), "TWO\\TOOL.EXE");
  EXPECT_FALSE(runner.FindProgram(site.folder.Dos() + "NOSUCH\\TOOL").has_value());
}

// Changes the current directory for a test, and back.
class InDirectory {
 public:
  explicit InDirectory(const std::wstring& directory) {
    std::wstring old(MAX_PATH + 1, L'\0');
    old.resize(GetCurrentDirectoryW(static_cast<DWORD>(old.size()), old.data()));
    old_ = old;
    EXPECT_NE(SetCurrentDirectoryW(directory.c_str()), 0);
  }
  ~InDirectory() { SetCurrentDirectoryW(old_.c_str()); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::wstring old_;
};

// A scheduled task starts orb.exe in some other folder: the archivers beside it are found
// after the current directory and before PATH.
TEST(Win32CommandRunner, TheProgramsOwnFolderComesAfterTheCurrentOneAndBeforePath) {
  Site site;
  for (const char* file : {"TASK\\HERE.EXE", "PROG\\HERE.EXE", "PROG\\PKZIP.EXE", "BIN\\PKZIP.EXE",
                           "BIN\\HERE.EXE", "BIN\\ONLY.BAT", "PROG\\PKPAK.BAT"}) {
    site.folder.Put(file);
  }
  win32::Win32CommandRunner runner = site.Runner({"BIN"}, "PROG");
  const InDirectory task((site.folder.path() / "TASK").wstring());
  const struct {
    const char* word;
    const char* found;  // below the site
  } cases[] = {
      {"HERE", "TASK\\HERE.EXE"},
      {"pkzip", "PROG\\PKZIP.EXE"},
      {"PKPAK", "PROG\\PKPAK.BAT"},
      {"ONLY", "BIN\\ONLY.BAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<std::wstring> found = runner.FindProgram(c.word);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(site.Leaf(*found), c.found);
  }
  // Without a program folder the same word goes to PATH, as before.
  win32::Win32CommandRunner bare = site.Runner({"BIN"});
  const std::optional<std::wstring> from_path = bare.FindProgram("PKZIP");
  ASSERT_TRUE(from_path.has_value());
  EXPECT_EQ(site.Leaf(*from_path), "BIN\\PKZIP.EXE");
}

TEST(Win32CommandRunner, RunsABatchFileWithItsTailAndPassesItsOutput) {
  Site site;
  site.folder.Put("BIN\\SHOW.BAT", "@echo off\r\necho first %1 %2\r\necho second>&2\r\n");
  win32::Win32CommandRunner runner = site.Runner({"BIN"});
  host::DosError error = -1;
  const std::string output = Output(runner, "SHOW  one two", &error);
  EXPECT_EQ(error, host::kOk);
  EXPECT_EQ(output, "first one two\r\nsecond\r\n");
}

// The child reads NUL: a program that waits for input ends at once.
TEST(Win32CommandRunner, TheChildsInputIsEmpty) {
  Site site;
  site.folder.Put("ASK.BAT", "@echo off\r\nset /p ANSWER=\r\necho [%ANSWER%]\r\n");
  win32::Win32CommandRunner runner = site.Runner({});
  EXPECT_EQ(Output(runner, site.folder.Dos() + "ASK.BAT"), "[]\r\n");
}

TEST(Win32CommandRunner, AMissingProgramIsReportedAndALongLineRefused) {
  Site site;
  site.folder.Put("BIN\\SHOW.BAT", "@echo ran\r\n");
  win32::Win32CommandRunner runner = site.Runner({"BIN"});
  host::DosError error = -1;
  EXPECT_EQ(Output(runner, "NOSUCH ARGUMENT", &error), "Bad command or file name\r\n");
  EXPECT_EQ(error, host::kOk);
  // The diagnostic line learns what was not found and where it was looked for.
  const std::optional<host::ProgramNotFound> missing = runner.LastProgramNotFound();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->name, "NOSUCH");
  EXPECT_EQ(missing->searched, "the current folder and PATH " +
                                   win32::Utf8FromWide((site.folder.path() / "BIN").wstring()));
  EXPECT_EQ(Output(runner, "   ", &error), "");
  EXPECT_EQ(error, host::kOk);
  // 124 characters are the most a command line holds.
  const std::string longest = "SHOW " + std::string(119, 'x');
  EXPECT_EQ(Output(runner, longest, &error), "ran\r\n");
  EXPECT_EQ(error, host::kOk);
  EXPECT_FALSE(runner.LastProgramNotFound()) << "a program found since";
  EXPECT_EQ(Output(runner, longest + "x", &error), "");
  EXPECT_EQ(error, 5);
}

}  // namespace
}  // namespace orb
