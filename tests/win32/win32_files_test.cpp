// The Windows host's file services: DOS names on Windows paths, wildcards by the DOS 8.3 rule,
// the attribute byte, saves through a hidden file, handles.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hosts/win32/win32_files.h"
#include "win32_folder.h"

namespace orb {
namespace {

using Snapshot = std::map<std::string, std::string>;

// Members are destroyed in reverse order, so files is gone before folder's destructor clears the
// attributes and removes the directory. Keep folder first when adding members.
struct Disk {
  testing::Win32Folder folder;
  win32::Win32Files files;
  // Dos() already ends in a backslash, so below is joined as it stands and must not begin with
  // one; it may hold a subfolder or wildcards, as in "SUB\\*.*".
  std::string Name(const std::string& below) const { return folder.Dos() + below; }
};

// One file passes through creating, appending, reading and creating again, and each step relies on
// the bytes the step before left. The name is spelled DATA.BIN, data.bin and Data.Bin on the way,
// and all three must reach the same file.
TEST(Win32FilesData, ReadsBackEveryByteWrittenAndAppendsAfterTheLast) {
  Disk disk;
  std::string bytes;
  // All 256 byte values are written, among them 0, CR, LF and Ctrl-Z (26), so a text-mode
  // translation or an early end of file would change what is read back.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const host::DosResult<host::FileHandle> made = disk.files.Create(disk.Name("DATA.BIN"));
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(disk.files.Write(made.value, bytes), host::kOk);
  EXPECT_EQ(disk.files.Commit(made.value), host::kOk);
  EXPECT_EQ(disk.files.Close(made.value), host::kOk);

  const host::DosResult<host::FileHandle> log = disk.files.OpenAppend(disk.Name("data.bin"));
  ASSERT_TRUE(log.ok()) << log.error;
  // Another writer between two of ours: appending stays after the last byte.
  disk.folder.Put("DATA.BIN", bytes + "other");
  // Put rewrote the file while log was open, so its end moved from 256 to 261. The write must find
  // the end afresh: a position remembered from the opening would put CR LF over the "ot" of
  // "other".
  EXPECT_EQ(disk.files.Write(log.value, "\r\n"), host::kOk);
  EXPECT_EQ(disk.files.Close(log.value), host::kOk);
  EXPECT_EQ(disk.folder.Read("DATA.BIN"), bytes + "other\r\n");

  const host::DosResult<host::FileHandle> read = disk.files.OpenRead(disk.Name("Data.Bin"));
  ASSERT_TRUE(read.ok()) << read.error;
  // Larger than the 263 bytes in the file, so one Read returns them all with a count below the
  // buffer's size, and the next Read gives the end of the file as a count of 0.
  std::array<char, 1000> buffer{};
  const host::DosResult<std::size_t> got = disk.files.Read(read.value, buffer);
  ASSERT_TRUE(got.ok()) << got.error;
  // The string is built from the count, not from a terminator, because the first byte of the data
  // is 0.
  EXPECT_EQ(std::string(buffer.data(), got.value), bytes + "other\r\n");
  EXPECT_EQ(disk.files.Read(read.value, buffer).value, 0U);
  EXPECT_EQ(disk.files.Close(read.value), host::kOk);

  // Create truncates, and keeps the name's case as the directory has it.
  const host::DosResult<host::FileHandle> again = disk.files.Create(disk.Name("DATA.BIN"));
  ASSERT_TRUE(again.ok()) << again.error;
  EXPECT_EQ(disk.files.Close(again.value), host::kOk);
  // The whole folder is compared, so a leftover second file would fail here as well as bytes that
  // were not cut off.
  EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"DATA.BIN", ""}}));
}

// A file that another program wrote is flushed by name, one held open for reading too;
// a name that is no file is a failure.
TEST(Win32FilesData, MakesAFileAnotherProgramWroteDurable) {
  Disk disk;
  disk.folder.Put("NODELIST.Z01", "an archive");
  disk.folder.PutDirectory("SUB");
  // This handle stays open through the loop, so flushing the file by name has to work beside a
  // reader.
  const host::DosResult<host::FileHandle> held = disk.files.OpenRead(disk.Name("NODELIST.Z01"));
  ASSERT_TRUE(held.ok()) << held.error;
  // 53 is the number for a file that is not there; 75 is for SUB, which is there but is a
  // directory. The lower-case spelling must find the same file.
  const std::pair<std::string, host::DosError> cases[] = {
      {"NODELIST.Z01", host::kOk}, {"nodelist.z01", host::kOk}, {"NODELIST.Z02", 53}, {"SUB", 75}};
  for (const auto& [name, error] : cases) {
    EXPECT_EQ(disk.files.MakeDurable(disk.Name(name)), error) << name;
  }
  EXPECT_EQ(disk.files.Close(held.value), host::kOk);
  EXPECT_EQ(disk.folder.Read("NODELIST.Z01"), "an archive");
}

// Handles a and b are opened together and only a is closed, so the test can tell a stale handle
// from a live one.
TEST(Win32FilesHandles, OnlyOpenHandlesWork) {
  Disk disk;
  disk.folder.Put("a.txt", "a");
  const host::DosResult<host::FileHandle> a = disk.files.OpenRead(disk.Name("A.TXT"));
  const host::DosResult<host::FileHandle> b = disk.files.Create(disk.Name("B.TXT"));
  ASSERT_TRUE(a.ok() && b.ok()) << a.error << " " << b.error;
  EXPECT_NE(a.value, b.value);
  EXPECT_GE(a.value, 5);  // DOS's own devices have 0-4
  EXPECT_EQ(disk.files.Close(a.value), host::kOk);
  std::array<char, 4> buffer{};
  // The closed handle, the "none" value, three device numbers and a number just past b's. Should
  // that last one happen to be a's, it is closed by now and must fail all the same.
  for (host::FileHandle handle : {a.value, host::kNoHandle, 0, 1, 2, b.value + 1}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(disk.files.Read(handle, buffer).error, 52);
    EXPECT_EQ(disk.files.Write(handle, "x"), 52);
    EXPECT_EQ(disk.files.Commit(handle), 52);
    EXPECT_EQ(disk.files.Close(handle), 52);
  }
  // b is still usable after the failed calls. The snapshot then shows that writing "x" through the
  // closed handle of a.txt did not reach the file.
  EXPECT_EQ(disk.files.Write(b.value, "b"), host::kOk);
  EXPECT_EQ(disk.files.Close(b.value), host::kOk);
  EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"B.TXT", "b"}, {"a.txt", "a"}}));
}

// Windows' own "*.Z*" would take the long names too; DOS's rule takes 8.3 names only.
TEST(Win32FilesDelete, WildcardsTakeOrdinaryVisible83FilesOnly) {
  Disk disk;
  // Each file holds its own name as its bytes, so the snapshot shows which file survived and not
  // only how many.
  for (const char* file : {"NODELIST.Z23", "NODELIST.ZIP", "nodelist.z", "NODELIST.A23", "NODELIST",
                           "NODELIST.ZIPX", "LONGNODELIST.Z01", "sub/NODELIST.Z01", "HID.Z01"}) {
    disk.folder.Put(file, file);
  }
  // Set after Put has written the file, since the attribute belongs to the file that is there.
  SetFileAttributesW((disk.folder.path() / "HID.Z01").c_str(), FILE_ATTRIBUTE_HIDDEN);
  disk.folder.PutDirectory("NODELIST.ZZZ");
  // Takes NODELIST.Z23, NODELIST.ZIP and nodelist.z: case does not count, and the star also stands
  // for no characters at all. NODELIST.ZIPX has four characters in its extension, LONGNODELIST has
  // twelve in its name, and NODELIST.ZZZ is a directory, so these stay.
  EXPECT_EQ(disk.files.Delete(disk.Name("NODELIST.Z*")), host::kOk);
  const Snapshot left = {{"NODELIST.A23", "NODELIST.A23"},
                         {"NODELIST", "NODELIST"},
                         {"NODELIST.ZIPX", "NODELIST.ZIPX"},
                         {"LONGNODELIST.Z01", "LONGNODELIST.Z01"},
                         {"HID.Z01", "HID.Z01"},
                         {"sub", "<dir>"},
                         {"sub/NODELIST.Z01", "sub/NODELIST.Z01"},
                         {"NODELIST.ZZZ", "<dir>"}};
  EXPECT_EQ(disk.folder.Snapshot(), left);
  // Names that match but may not be taken count as no match: the directory NODELIST.ZZZ is still
  // there, yet the answer is 53.
  EXPECT_EQ(disk.files.Delete(disk.Name("NODELIST.Z*")), 53);
  EXPECT_EQ(disk.files.Delete(disk.Name("*.Z??")), 53);  // the hidden one stays
  EXPECT_EQ(disk.folder.Snapshot(), left);
  // The folder part of a pattern is followed too, whatever its case: SUB finds "sub". Before this
  // call the deletions stayed in the folder named and did not go down into it.
  EXPECT_EQ(disk.files.Delete(disk.Name("SUB\\*.*")), host::kOk);
  EXPECT_FALSE(disk.folder.Snapshot().contains("sub/NODELIST.Z01"));
}

// The names of the files that the host removed, in order.
std::vector<std::wstring>& Removed() {
  // Kept outside any object because RemoveEvenReadOnly is handed over as a plain function and can
  // carry no state of its own. The list lasts as long as the process, so a test that reads it must
  // clear it first.
  static std::vector<std::wstring> removed;
  return removed;
}

// Removes read-only files too, as unlink does: Windows and wine refuse them themselves, and would
// hide a host that asked them to.
BOOL WINAPI RemoveEvenReadOnly(LPCWSTR path) {
  Removed().push_back(std::filesystem::path(path).filename().wstring());
  // DeleteFileW refuses a file that has the read-only attribute, so it is cleared first.
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path);
}

// Made in reverse order; byte order puts "C.TXT" before "a2.txt".
TEST(Win32FilesDelete, AReadOnlyFileStopsTheDeletionInByteOrder) {
  Removed().clear();
  testing::Win32Folder folder;
  // The host is given this function for its removals, so a read-only file survives only if the
  // host looks at the attribute itself before calling it.
  win32::Win32Files files(RemoveEvenReadOnly);
  for (const char* file : {"a2.txt", "C.TXT", "B.TXT", "A.TXT"}) folder.Put(file, file);
  folder.MakeReadOnly("B.TXT");
  EXPECT_EQ(files.Delete(folder.Dos() + "B.TXT"), 75);
  // The order is A.TXT, B.TXT, C.TXT, a2.txt. A.TXT is removed, B.TXT stops the run with 75, and
  // the two after it are not reached. Removed() holds A.TXT alone, so neither this call nor the
  // one before asked for B.TXT to be removed.
  EXPECT_EQ(files.Delete(folder.Dos() + "*.TXT"), 75);
  EXPECT_EQ(Removed(), std::vector<std::wstring>{L"A.TXT"});
  EXPECT_EQ(folder.Snapshot(),
            (Snapshot{{"B.TXT", "B.TXT"}, {"C.TXT", "C.TXT"}, {"a2.txt", "a2.txt"}}));
}

TEST(Win32FilesFindFiles, OrdinaryFilesInByteOrderWithTheirAttributeByte) {
  Disk disk;
  // LONGNAME1 has nine characters, one more than an 8.3 name may have, so this file must be left
  // out although "*.TXT" fits it.
  for (const char* file : {"b.txt", "A.TXT", "C.TXT", "HID.TXT", "LONGNAME1.TXT"}) {
    disk.folder.Put(file);
  }
  disk.folder.PutDirectory("D.TXT");
  disk.folder.MakeReadOnly("C.TXT");
  SetFileAttributesW((disk.folder.path() / "HID.TXT").c_str(), FILE_ATTRIBUTE_HIDDEN);
  const host::DosResult<std::vector<host::FoundFile>> found =
      disk.files.FindFiles(disk.Name("*.TXT"));
  ASSERT_TRUE(found.ok()) << found.error;
  std::vector<std::pair<std::string, bool>> names;
  for (const host::FoundFile& file : found.value) {
    // Only the read-only bit is compared; the other bits are left to the FindFirst cases below.
    names.emplace_back(file.name, (file.attributes & host::attr::kReadOnly) != 0);
  }
  // Byte order puts 'C' (0x43) before 'b' (0x62). The read-only file counts as ordinary; the
  // hidden one, the long name and the directory D.TXT do not.
  EXPECT_EQ(names, (std::vector<std::pair<std::string, bool>>{
                       {"A.TXT", false}, {"C.TXT", true}, {"b.txt", false}}));
  // A missing folder is an empty list without an error here, while FindFirst below answers 76 for
  // the same kind of pattern.
  EXPECT_EQ(disk.files.FindFiles(disk.Name("NOSUCH\\*.*")).error, host::kOk);
  EXPECT_TRUE(disk.files.FindFiles(disk.Name("NOSUCH\\*.*")).value.empty());

  using namespace host::attr;
  // attributes is what the search asks for beyond ordinary files, and found is the byte expected
  // back, looked at only when the search succeeds.
  struct Case {
    const char* pattern;
    std::uint8_t attributes;
    host::DosError error;
    std::uint8_t found;
  };
  // D.TXT and HID.TXT each appear twice: without their bit the answer is 53, with it they are
  // found. C.TXT needs no bit, since read-only files are ordinary ones.
  const Case cases[] = {
      {"D.TXT", kDirectory, host::kOk, kDirectory},
      {"D.TXT", 0, 53, 0},
      {"C.TXT", 0, host::kOk, kArchive | kReadOnly},
      {"HID.TXT", 0, 53, 0},
      {"HID.TXT", kHidden, host::kOk, kArchive | kHidden},
      {"?.TXT", 0, host::kOk, kArchive},
      {"D*.*", 0, 53, 0},
      {"D*.*", kDirectory, host::kOk, kDirectory},
      {"NODIR\\*.*", kDirectory, 76, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const host::DosResult<std::uint8_t> first =
        disk.files.FindFirst(disk.Name(c.pattern), c.attributes);
    EXPECT_EQ(first.error, c.error);
    if (first.ok()) {
      // The archive bit is masked out on both sides, so the kArchive entries in the table decide
      // nothing.
      EXPECT_EQ(first.value & ~kArchive, c.found & ~kArchive);
    }
  }
}

TEST(Win32FilesTemporary, ASaveGoesThroughAHiddenFileRenamedIntoPlace) {
  Disk disk;
  disk.folder.Put("ORB.CFG", "old");
  std::string first_name, second_name;
  // Two temporaries for the same target are open at once, so the second cannot reuse the first
  // one's name.
  const host::DosResult<host::FileHandle> first =
      disk.files.CreateTemporary(disk.Name("ORB.CFG"), first_name);
  const host::DosResult<host::FileHandle> second =
      disk.files.CreateTemporary(disk.Name("ORB.CFG"), second_name);
  ASSERT_TRUE(first.ok() && second.ok()) << first.error << " " << second.error;
  EXPECT_NE(first_name, second_name);
  for (const std::string& name : {first_name, second_name}) {
    // rfind at position 0 asks whether the name starts with the folder. It is an ASSERT because
    // the substr below cuts off that prefix to get the bare file name.
    ASSERT_EQ(name.rfind(disk.folder.Dos(), 0), 0U) << name;
    const std::string leaf = name.substr(disk.folder.Dos().size());
    const DWORD attributes = GetFileAttributesW((disk.folder.path() / leaf).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without this check a missing file would pass
    // as a hidden one.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << leaf;
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0U) << leaf;
    // Hidden, so no search for ordinary files sees it.
    EXPECT_EQ(disk.files.FindFiles(disk.Name("*.*")).value.size(), 1U);
  }
  // Written, committed and closed before the rename, so ORB.CFG keeps its old bytes until the new
  // ones are complete.
  EXPECT_EQ(disk.files.Write(first.value, "saved"), host::kOk);
  EXPECT_EQ(disk.files.Commit(first.value), host::kOk);
  EXPECT_EQ(disk.files.Close(first.value), host::kOk);
  EXPECT_EQ(disk.files.Close(second.value), host::kOk);
  EXPECT_EQ(disk.files.Rename(first_name, disk.Name("ORB.CFG")), host::kOk);
  EXPECT_EQ(disk.files.RemoveTemporary(second_name), host::kOk);
  EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"ORB.CFG", "saved"}}));
  const DWORD attributes = GetFileAttributesW((disk.folder.path() / "ORB.CFG").c_str());
  // Windows keeps a file's attributes when it is renamed, so the host has to take the hidden one
  // off itself.
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0U) << "the saved file is an ordinary one";
}

// The time an open file was last written, as the local date and time of that day.
TEST(Win32FilesData, AnOpenFileGivesTheLocalTimeItWasLastWritten) {
  Disk disk;
  disk.folder.Put("NODELIST.365", "nodes");
  // 31 December 2027, 06:30 local time, set as Windows keeps it.
  SYSTEMTIME local{};
  local.wYear = 2027;
  local.wMonth = 12;
  local.wDay = 31;
  local.wHour = 6;
  local.wMinute = 30;
  SYSTEMTIME universal{};
  FILETIME written{};
  // A null zone means the machine's own, so the expected numbers hold wherever the test runs. At
  // nine hours ahead of UTC, 06:30 on the 31st is stored as 21:30 on the 30th, and a host that did
  // not convert back would give the wrong day.
  ASSERT_NE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal), 0);
  ASSERT_NE(SystemTimeToFileTime(&universal, &written), 0);
  // SetFileTime needs only the right to write attributes. The two nulls passed to it leave the
  // creation and access times alone.
  HANDLE stamp = CreateFileW((disk.folder.path() / L"NODELIST.365").c_str(), FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(stamp, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_NE(SetFileTime(stamp, nullptr, nullptr, &written), 0) << GetLastError();
  CloseHandle(stamp);

  const host::DosResult<host::FileHandle> opened = disk.files.OpenRead(disk.Name("NODELIST.365"));
  ASSERT_TRUE(opened.ok()) << opened.error;
  const std::optional<host::DateTime> modified = disk.files.ModificationDate(opened.value);
  ASSERT_TRUE(modified);
  EXPECT_EQ(modified->year, 2027);
  EXPECT_EQ(modified->month, 12);
  EXPECT_EQ(modified->day, 31);
  EXPECT_EQ(modified->hour, 6);
  EXPECT_EQ(modified->minute, 30);
  EXPECT_EQ(disk.files.Close(opened.value), host::kOk);
  // A handle that is not open has no time.
  EXPECT_FALSE(disk.files.ModificationDate(opened.value));
}

TEST(Win32FilesRename, ReplacesAnOrdinaryTargetOnly) {
  struct Case {
    const char* from;
    const char* to;
    host::DosError error;
    Snapshot after;  // empty: nothing changed
  };
  // A target that is read-only or a directory gives 75, and a missing folder 76. A wildcard is a
  // bad name (64) in the target, but in the source it simply finds no file (53). The second case
  // shows that the new name keeps the case it was given, while the folder stays "sub".
  const Case cases[] = {
      {"A.TXT", "B.TXT", host::kOk, {{"B.TXT", "new"}, {"ro.txt", "ro"}, {"sub", "<dir>"}}},
      {"a.txt",
       "SUB\\Moved.Txt",
       host::kOk,
       {{"B.TXT", "old"}, {"ro.txt", "ro"}, {"sub", "<dir>"}, {"sub/Moved.Txt", "new"}}},
      {"A.TXT", "RO.TXT", 75, {}},
      {"A.TXT", "SUB", 75, {}},
      {"NONE.TXT", "C.TXT", 53, {}},
      {"A.TXT", "NODIR\\C.TXT", 76, {}},
      {"A.TXT", "C*.TXT", 64, {}},
      {"A*.TXT", "C.TXT", 53, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Each case gets a fresh folder, because a successful rename changes what the next one would
    // start from.
    Disk disk;
    disk.folder.Put("A.TXT", "new");
    disk.folder.Put("B.TXT", "old");
    disk.folder.Put("ro.txt", "ro");
    disk.folder.MakeReadOnly("ro.txt");
    disk.folder.PutDirectory("sub");
    const Snapshot before = disk.folder.Snapshot();
    EXPECT_EQ(disk.files.Rename(disk.Name(c.from), disk.Name(c.to)), c.error);
    // ro.txt and sub outlast every case, so an empty map cannot be a real result and is free to
    // mean "unchanged".
    EXPECT_EQ(disk.folder.Snapshot(), c.after.empty() ? before : c.after);
  }
}

TEST(Win32FilesDrives, DrivesAreWindowsDrives) {
  win32::Win32Files files;
  const int current = files.CurrentDrive();
  ASSERT_GE(current, 0);
  ASSERT_LT(current, 26);
  // Drives are numbered from 0 for A, so 2 gives the root "C:\".
  const auto has_root = [](int drive) {
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', L'\0'};
    return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
  };
  EXPECT_TRUE(has_root(current));
  // A letter that no drive has leaves the current drive selected, and its names are not found.
  int missing = 25;
  while (missing >= 0 && has_root(missing)) --missing;
  // The search runs down from Z and ends at -1 when all 26 letters are taken.
  ASSERT_GE(missing, 0) << "every drive letter is taken";
  files.SelectDrive(missing);
  EXPECT_EQ(files.CurrentDrive(), current);
  const std::string name = std::string(1, static_cast<char>('A' + missing)) + ":\\A.TXT";
  // The answer is 76 and not 53, because the path itself is missing and not just the file.
  EXPECT_EQ(files.OpenRead(name).error, 76);
  // A name on a drive that is there is its Windows path; its last part may not exist yet.
  const testing::Win32Folder folder;
  EXPECT_EQ(files.HostPath(folder.Dos() + "NEW.CFG").value, (folder.path() / "NEW.CFG").string());
}

// A failed call is described, for the line beside the screen, by the file's whole path and
// Windows' own words; a call since then that succeeded leaves no answer of the failed one.
TEST(Win32FilesDiagnostics, AFailedCallIsDescribedByItsPathAndTheSystemsWords) {
  Disk disk;
  disk.folder.Put("LOCKED.TXT", "x");
  // A share mode of 0 makes other opens for reading fail until holder is closed.
  const HANDLE holder = CreateFileW((disk.folder.path() / "LOCKED.TXT").wstring().c_str(),
                                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(disk.files.OpenRead(disk.Name("LOCKED.TXT")).ok());
  // Asked before CloseHandle, so that no other system call of the test comes between the failed
  // open and its description.
  const host::FailedFile failed = disk.files.DescribeFailure(disk.Name("LOCKED.TXT"));
  CloseHandle(holder);
  EXPECT_EQ(failed.host_path, (disk.folder.path() / "LOCKED.TXT").string());
  EXPECT_FALSE(failed.answer.empty());
  // Windows' message texts usually end in a line break, which would spoil a one-line display.
  EXPECT_NE(failed.answer.back(), '\n');

  const host::DosResult<host::FileHandle> opened = disk.files.OpenRead(disk.Name("LOCKED.TXT"));
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(disk.files.Close(opened.value), host::kOk);
  EXPECT_EQ(disk.files.DescribeFailure(disk.Name("LOCKED.TXT")).answer, "");
}

}  // namespace
}  // namespace orb
