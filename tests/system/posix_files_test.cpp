/*
 * Checks posix::PosixFiles, which answers DOS file calls with DOS error numbers on a POSIX host,
 * against real files in a temporary folder. A typical test seeds a Disk's folder with host files,
 * makes calls through D: names, and compares both the returned number and a Snapshot of the
 * folder, so that a refused call is also shown to have changed nothing. Calls that may block, be
 * killed by a signal or run under a process-wide limit are made in a forked child, and the parent
 * judges the exit status and the files left behind. The later tests follow a save from its hidden
 * temporary file to the rename over the old name.
 */
#include "hosts/posix/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "current_directory.h"
#include "dos/drive_table.h"
#include "dos/probes.h"
#include "forked.h"
#include "hosts/posix/directory_listings.h"
#include "program_files.h"
#include "temp_folder.h"

namespace orb {
namespace {

using orb::testing::TempFolder;
using Snapshot = std::map<std::string, std::string>;

// A temporary folder as drive D:, and the real file services on it.
struct Disk {
  // Static, because it runs in the initializer of files and is also called without a Disk by a
  // test that adds a second drive to the same D: mapping.
  static dos::DriveTable Drives(const TempFolder& folder) {
    dos::DriveTable drives;
    drives.Map('D', folder.path().string());
    return drives;
  }
  // The folder has to be declared before files: members are initialized in declaration order, and
  // the initializer of files reads the folder's path. On destruction files goes first, while its
  // folder still stands.
  TempFolder folder;
  posix::PosixFiles files{Drives(folder)};

  std::string Host(const std::string& relative) const {
    return (folder.path() / relative).string();
  }

  // The whole file through OpenRead and Read, in small pieces.
  host::DosResult<std::string> ReadAll(std::string_view dos_name) {
    const host::DosResult<host::FileHandle> file = files.OpenRead(dos_name);
    // A failed open gives empty content plus the error, so a caller that looks at the value alone
    // sees "" for a missing file.
    if (!file.ok()) return {{}, file.error};
    host::DosResult<std::string> content;
    // Seven bytes make ordinary test contents span several reads: "NL/nodelist.123" has 15 bytes,
    // so a full read of it needs at least three pieces, and then a read of 0 that marks the end.
    std::array<char, 7> buffer{};
    for (;;) {
      const host::DosResult<std::size_t> got = files.Read(file.value, buffer);
      // A failed read keeps the bytes gathered so far beside the error, and leaves the loop
      // instead of returning, so that the handle below is still closed.
      if (!got.ok()) content.error = got.error;
      if (!got.ok() || got.value == 0) break;
      content.value.append(buffer.data(), got.value);
    }
    EXPECT_EQ(files.Close(file.value), host::kOk);
    return content;
  }

  host::DosError WriteFile(std::string_view dos_name, std::string_view bytes) {
    const host::DosResult<host::FileHandle> file = files.Create(dos_name);
    if (!file.ok()) return file.error;
    const host::DosError written = files.Write(file.value, bytes);
    const host::DosError closed = files.Close(file.value);
    // The close happens whether or not the write worked. The write's error comes first in the
    // answer, since a close error after it would hide the cause.
    return written != host::kOk ? written : closed;
  }
};

TEST(PosixFilesLookup, FindsHostNamesIgnoringCase) {
  struct Case {
    std::vector<std::string> host_files;  // each holds its own path as its bytes
    const char* dos_name;
    const char* host_path;  // what the name resolves to
    bool exists;
  };
  // Made in reverse byte order, so that the host's directory order is not byte order.
  const std::vector<std::string> three_spellings = {"data.txt", "Data.txt", "DATA.TXT"};
  // Folder names follow the same rule as file names. With "sub/z" and "SUB/a" on the host, "Sub"
  // matches neither exactly, and "SUB" comes first because 'U' (0x55) sorts before 'u' (0x75). So
  // "D:\Sub\A" is found, while "D:\Sub\Z" resolves to "SUB/Z" and is missing, although sub does
  // hold a z: the lookup does not go back to try the second folder.
  const Case cases[] = {
      {{"sub/file.txt"}, "D:\\SUB\\FILE.TXT", "sub/file.txt", true},
      {{"Nodes/Old/nodelist.z23"}, "d:/nodes/OLD\\NodeList.Z23", "Nodes/Old/nodelist.z23", true},
      // The exact spelling wins; otherwise the first match in byte order.
      {three_spellings, "D:\\data.txt", "data.txt", true},
      {three_spellings, "D:\\Data.txt", "Data.txt", true},
      {three_spellings, "D:\\dAta.TXT", "DATA.TXT", true},
      {{"sub/z", "SUB/a"}, "D:\\Sub\\A", "SUB/a", true},
      {{"sub/z", "SUB/a"}, "D:\\Sub\\Z", "SUB/Z", false},
      // A missing last component stays as it was given.
      {{"sub/file.txt"}, "D:\\SUB\\NewName.Txt", "sub/NewName.Txt", false},
      // A name of code page 437 stands for its UTF-8 host name; case counts beyond a-z.
      {{"NL/\xC3\xA4.123"}, "D:\\NL\\\x84.123", "NL/\xC3\xA4.123", true},  // ä
      {{"K\xC3\x96ln/\xC3\xA4.txt"}, "D:\\k\x99LN\\\x84.TXT", "K\xC3\x96ln/\xC3\xA4.txt", true},
      {{"NL/\xC3\xA4.123"}, "D:\\NL\\\x8E.123", "NL/\xC3\x84.123", false},  // Ä
      {{"NL/\xC2\xA3"}, "D:\\NL\\\x9C", "NL/\xC2\xA3", true},               // £
      // Host names without a code page 437 form are found by no DOS name.
      {{"NL/\x84.123"}, "D:\\NL\\\x84.123", "NL/\xC3\xA4.123", false},
      {{"NL/\xE2\x82\xAC.123"}, "D:\\NL\\\xA8.123", "NL/\xC2\xBF.123", false},  // €
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_name);
    Disk disk;
    for (const std::string& file : c.host_files) disk.folder.Put(file, file);
    const host::DosResult<std::string> path = disk.files.HostPath(c.dos_name);
    // Resolving succeeds for the missing files too. A last component that is not there is no error
    // here, as the same name may be about to be created; the read below is what reports it.
    ASSERT_TRUE(path.ok()) << path.error;
    EXPECT_EQ(path.value, disk.Host(c.host_path));
    const host::DosResult<std::string> content = disk.ReadAll(c.dos_name);
    if (c.exists) {
      EXPECT_EQ(content.error, host::kOk);
      // Since each file holds its own path, the bytes tell which of several spellings was opened,
      // and so whether opening agrees with HostPath.
      EXPECT_EQ(content.value, c.host_path);
    } else {
      EXPECT_EQ(content.error, 53);
    }
  }
}

// Puts every folder's time an hour back, so that listings of them are kept and reused.
void SettleFolders(const TempFolder& folder) {
  // This has to run after the files are put in place: making an entry sets its folder's
  // modification time to the present again.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    if (entry.is_directory()) std::filesystem::last_write_time(entry.path(), past);
  }
  // The recursive iterator gives what lies below the folder but not the folder itself, so its own
  // time is set separately.
  std::filesystem::last_write_time(folder.path(), past);
}

// A lookup after a change made behind the file services' back sees the folder as it is now,
// though the lookup before it was answered from a listing of the folder.
TEST(PosixFilesLookup, SeesChangesMadeSinceTheLastLookup) {
  using Change = std::function<void(const TempFolder&)>;
  // Each of these helpers returns the change as a function to be run later. The inner capture is
  // by value, because the name is a parameter that is gone by the time the change is made.
  const auto put = [](std::string name) { return [=](const TempFolder& f) { f.Put(name, name); }; };
  const auto remove = [](std::string name) {
    return [=](const TempFolder& f) { std::filesystem::remove(f.path() / name); };
  };
  const auto rename = [](std::string from, std::string to) {
    return [=](const TempFolder& f) { std::filesystem::rename(f.path() / from, f.path() / to); };
  };
  struct Case {
    const char* what;
    std::vector<std::string> host_files;  // each holds its own path as its bytes
    const char* dos_name;
    const char* before;  // the file read before the change, "" for none
    Change change;
    const char* after;
  };
  const std::vector<std::string> three_spellings = {"NL/data.txt", "NL/Data.txt", "NL/DATA.TXT"};
  // A renamed file keeps its bytes, so "renamed into place" expects "NL/nodelist.122" although the
  // file is by then called nodelist.123. In the spelling rows "NodeList.123" beats "nodelist.123"
  // because 'N' (0x4E) sorts before 'n' (0x6E), and "NODELIST.123" wins as the exact spelling.
  const Case cases[] = {
      {"made after a miss",
       {"NL/nodelist.124"},
       "D:\\NL\\NODELIST.123",
       "",
       put("NL/nodelist.123"),
       "NL/nodelist.123"},
      {"renamed away",
       {"NL/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "NL/nodelist.123",
       rename("NL/nodelist.123", "NL/nodelist.122"),
       ""},
      {"renamed into place",
       {"NL/nodelist.122"},
       "D:\\NL\\NODELIST.123",
       "",
       rename("NL/nodelist.122", "NL/nodelist.123"),
       "NL/nodelist.122"},
      {"deleted",
       {"NL/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "NL/nodelist.123",
       remove("NL/nodelist.123"),
       ""},
      {"an earlier spelling arrives",
       {"NL/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "NL/nodelist.123",
       put("NL/NodeList.123"),
       "NL/NodeList.123"},
      {"the earliest spelling goes",
       {"NL/nodelist.123", "NL/NodeList.123"},
       "D:\\NL\\NODELIST.123",
       "NL/NodeList.123",
       remove("NL/NodeList.123"),
       "NL/nodelist.123"},
      {"the exact spelling arrives",
       {"NL/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "NL/nodelist.123",
       put("NL/NODELIST.123"),
       "NL/NODELIST.123"},
      {"a folder on the way is renamed",
       {"NL/old/nodelist.123"},
       "D:\\NL\\OLD\\NODELIST.123",
       "NL/old/nodelist.123",
       rename("NL/old", "NL/gone"),
       ""},
      {"a folder on the way is replaced",
       {"nl/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "nl/nodelist.123",
       [=](const TempFolder& f) {
         // The three changes are run in turn on the same folder. The old nl ends up as old, which
         // no longer matches NL, and a new folder Nl takes over the name, so the lookup must move
         // to another folder and not just to another file.
         remove("nl/nodelist.123")(f);
         rename("nl", "old")(f);
         put("Nl/nodelist.123")(f);
       },
       "Nl/nodelist.123"},
      // The folder of the name itself, held since the first lookup, goes from under it.
      {"the folder itself is renamed away",
       {"NL/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "NL/nodelist.123",
       rename("NL", "OLD"),
       ""},
      {"the folder itself is replaced",
       {"NL/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "NL/nodelist.123",
       [=](const TempFolder& f) {
         rename("NL", "OLD")(f);
         put("NL/NodeList.123")(f);
       },
       "NL/NodeList.123"},
      {"the folder itself is removed and made again",
       {"NL/nodelist.123"},
       "D:\\NL\\NODELIST.123",
       "NL/nodelist.123",
       [=](const TempFolder& f) {
         // The new folder has the same path as the removed one but is another directory, so
         // whatever was held for the old one must not answer for it.
         std::filesystem::remove_all(f.path() / "NL");
         put("NL/NODELIST.123")(f);
       },
       "NL/NODELIST.123"},
      {"no change, a spelling of none", three_spellings, "D:\\NL\\dAta.TXT", "NL/DATA.TXT",
       [](const TempFolder&) {}, "NL/DATA.TXT"},
      {"no change, an exact spelling", three_spellings, "D:\\NL\\data.txt", "NL/data.txt",
       [](const TempFolder&) {}, "NL/data.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk;
    for (const std::string& file : c.host_files) disk.folder.Put(file, file);
    SettleFolders(disk.folder);
    // Misses first, as a search makes them, then the name itself.
    EXPECT_EQ(disk.ReadAll("D:\\NL\\NODELIST.999").error, 53);
    // This read must come before the change: it is what gives the file services a chance to hold
    // on to an answer that the change then makes stale.
    EXPECT_EQ(disk.ReadAll(c.dos_name).value, c.before);
    c.change(disk.folder);
    // The comparison is of the bytes alone, so a missing file and a missing folder both count as
    // "", and the table need not tell their error numbers apart.
    EXPECT_EQ(disk.ReadAll(c.dos_name).value, c.after);
  }
}

// A directory too large to read through for every name is searched by the spellings that
// differ in case only, with the same answers; a name of many letters is still read through.
TEST(PosixFilesLookup, ALargeDirectoryGivesTheSameAnswers) {
  Disk disk;
  const std::string directory = disk.Host("big") + "/";
  disk.folder.PutDirectory("big");
  // The names run from F10000.DAT to F14999.DAT and match none of the names looked up below; they
  // just make the directory large. Each descriptor is closed at once, or 5000 open ones could pass
  // the process's limit.
  for (int i = 0; i < 5000; ++i) {
    const int fd = open((directory + "F" + std::to_string(10000 + i) + ".DAT").c_str(),
                        O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  for (const char* file : {"data.txt", "Data.txt", "DATA.TXT", "nodelist.z23", "NodeList.Z23",
                           "abcdefghijklmnop.txt", "x1y2"}) {
    // Here the bytes are the leaf name without "big/", which is what the cases compare against.
    disk.folder.Put(std::string("big/") + file, file);
  }
  struct Case {
    const char* dos_name;
    const char* host_name;  // nullptr: no such file
  };
  // Each letter doubles the number of spellings, and digits add none. "X1Y2" has 2 letters and so
  // 4 spellings, and "NODELIST.Z23" has 9 letters and 512, both far fewer than the 5007 entries
  // here. "ABCDEFGHIJKLMNOP.TXT" has 19 letters and 524288 spellings, far more than there are
  // entries to read through. The two missing names check that a miss is also reported as one, with
  // few spellings and with many.
  const Case cases[] = {
      {"D:\\BIG\\data.txt", "data.txt"},
      {"D:\\BIG\\dAta.TXT", "DATA.TXT"},
      {"D:\\BIG\\NODELIST.Z23", "NodeList.Z23"},
      {"D:\\big\\nodelist.z23", "nodelist.z23"},
      {"D:\\BIG\\X1Y2", "x1y2"},
      {"D:\\BIG\\ABCDEFGHIJKLMNOP.TXT", "abcdefghijklmnop.txt"},
      {"D:\\BIG\\NODELIST.123", nullptr},
      {"D:\\BIG\\ABCDEFGHIJKLMNOQ.TXT", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_name);
    const host::DosResult<std::string> content = disk.ReadAll(c.dos_name);
    if (c.host_name != nullptr) {
      EXPECT_EQ(content.error, host::kOk);
      EXPECT_EQ(content.value, c.host_name);
    } else {
      EXPECT_EQ(content.error, 53);
    }
  }
}

TEST(PosixFilesLookup, StartsAtTheDriveTheRootOrTheCurrentDirectory) {
  Disk disk;
  disk.folder.Put("sub/file.txt", "in sub");
  std::string rooted = disk.folder.path().string();  // the folder's own path in DOS form
  // The result has no drive letter but starts with a backslash, as in "\tmp\x" for "/tmp/x", and
  // so is taken from the host's root.
  for (char& c : rooted) c = c == '/' ? '\\' : c;

  // A separator at the end of the DOS name is kept in the host path, turned into "/", whereas a
  // bare "D:\" gives the mapped folder without one.
  const std::pair<std::string, std::string> cases[] = {
      {"D:", disk.folder.path().string()},
      {"D:\\", disk.folder.path().string()},
      {"D:sub", disk.Host("sub")},
      {"D:\\SUB\\", disk.Host("sub") + "/"},
      {rooted + "\\SUB\\FILE.TXT", disk.Host("sub/file.txt")},
  };
  for (const auto& [dos_name, host_path] : cases) {
    const host::DosResult<std::string> path = disk.files.HostPath(dos_name);
    EXPECT_EQ(path.error, host::kOk) << dos_name;
    EXPECT_EQ(path.value, host_path) << dos_name;
  }
  EXPECT_EQ(disk.ReadAll(rooted + "/Sub/File.Txt").value, "in sub");

  // A name with neither a drive nor a leading separator yields a relative host path,
  // "sub/file.txt", so the reads below depend on the folder that is current at the time of the
  // call.
  orb::testing::CurrentDirectory here(disk.folder.path());
  EXPECT_EQ(disk.files.HostPath("SUB\\FILE.TXT").value, "sub/file.txt");
  EXPECT_EQ(disk.ReadAll("Sub\\File.txt").value, "in sub");
  EXPECT_EQ(disk.ReadAll("SUB\\..\\SUB\\.\\FILE.TXT").value, "in sub");
}

TEST(PosixFilesLookup, DriveWithoutHostFolderIsPathNotFound) {
  TempFolder folder;
  dos::DriveTable drives;
  // The folder "gone" is never made. The mapping itself is accepted, and the calls below are where
  // the missing folder shows, with the same 76 as a drive that has no mapping.
  drives.Map('E', (folder.path() / "gone").string());
  posix::PosixFiles files(drives);
  EXPECT_EQ(files.HostPath("Q:\\FILE.TXT").error, 76);  // not mapped
  EXPECT_EQ(files.HostPath("E:\\FILE.TXT").error, 76);  // mapped to nothing
  EXPECT_EQ(files.OpenRead("E:\\FILE.TXT").error, 76);
  EXPECT_EQ(files.Create("E:FILE.TXT").error, 76);
}

TEST(PosixFilesOpen, FailuresCarryTheDosNumberAndChangeNothing) {
  using Opener = host::DosResult<host::FileHandle> (host::FileServices::*)(std::string_view);
  struct Case {
    Opener open;
    const char* dos_name;
    host::DosError error;
  };
  // Pointers to the interface's methods let one table drive all three ways of opening, applied
  // below to the PosixFiles of the disk.
  const Opener read = &host::FileServices::OpenRead;
  const Opener create = &host::FileServices::Create;
  const Opener append = &host::FileServices::OpenAppend;
  // The same name can fail differently by call and by place. A wildcard in the last component is
  // 53 when reading, since no such file exists, but 64 when creating or appending, since no file
  // may be made with that name. A wildcard in a folder component is 76, even though a host folder
  // really called "S*" is there to be found. A trailing backslash makes the last name a folder,
  // hence 76 for "FILE.TXT\".
  const Case cases[] = {
      {read, "D:\\FILE.TXT", host::kOk},
      {read, "D:\\RO.TXT", host::kOk},
      {read, "D:\\MISSING.TXT", 53},
      {read, "D:\\NODIR\\FILE.TXT", 76},
      {read, "D:\\FILE.TXT\\X", 76},
      {read, "D:\\FILE.TXT\\", 76},
      {read, "D:\\SUB", 75},
      {read, "D:\\", 75},
      {read, "D:\\*.TXT", 53},
      {read, "D:\\FIL?.TXT", 53},
      {read, "D:\\S*\\X", 76},
      {read, "D:\\A+B", 64},
      {read, "D:\\A:B", 64},
      {read, "Q:\\FILE.TXT", 76},
      {create, "D:\\SUB", 75},
      {create, "D:\\RO.TXT", 75},
      {create, "D:\\ro.txt", 75},
      {create, "D:\\NODIR\\NEW.TXT", 76},
      {create, "D:\\NEW.TXT\\", 76},
      {create, "D:\\*.TXT", 64},
      {create, "D:\\A;B", 64},
      {append, "D:\\RO.TXT", 75},
      {append, "D:\\SUB", 75},
      {append, "D:\\NODIR\\ORB.LOG", 76},
      {append, "D:\\LOG?", 64},
  };
  Disk disk;
  disk.folder.Put("file.txt", "old");
  disk.folder.Put("ro.txt", "kept");
  disk.folder.MakeReadOnly("ro.txt");
  disk.folder.PutDirectory("sub");
  disk.folder.Put("S*/X");  // a host folder spelt like a pattern
  // The rows that succeed open for reading, so one snapshot serves the whole table: a file
  // created, truncated or removed by any refused call would show in the comparison at the end.
  const Snapshot before = disk.folder.Snapshot();
  for (const Case& c : cases) {
    const host::DosResult<host::FileHandle> file = (disk.files.*c.open)(c.dos_name);
    EXPECT_EQ(file.error, c.error) << c.dos_name;
    if (file.ok()) {
      EXPECT_EQ(disk.files.Close(file.value), host::kOk);
    }
  }
  EXPECT_EQ(disk.folder.Snapshot(), before);
}

// A failed call is described, for the line beside the screen, by the file's host path and the
// system's own words; a later call that the host refuses by a rule of its own has no answer of
// the earlier one's.
TEST(PosixFilesDiagnostics, AFailedCallIsDescribedByItsPathAndTheSystemsWords) {
  Disk disk;
  // The link names itself, so following it can never reach a file and the system answers ELOOP.
  // That gives a failure with known words without needing special rights.
  std::filesystem::create_symlink("LOOP", disk.folder.path() / "LOOP");
  disk.folder.Put("RO.TXT", "kept");
  disk.folder.MakeReadOnly("RO.TXT");
  EXPECT_EQ(disk.files.OpenRead("D:\\LOOP").error, 76);
  const host::FailedFile loop = disk.files.DescribeFailure("D:\\LOOP");
  EXPECT_EQ(loop.host_path, disk.Host("LOOP"));
  EXPECT_EQ(loop.answer, std::strerror(ELOOP));

  // POSIX lets a file be unlinked whatever its own mode, as the right to do so comes from the
  // folder. The 75 is therefore the file services' own refusal, and the empty answer below shows
  // that the ELOOP of the earlier call has not leaked into it.
  EXPECT_EQ(disk.files.Delete("D:\\RO.TXT"), 75);
  const host::FailedFile read_only = disk.files.DescribeFailure("D:\\RO.TXT");
  EXPECT_EQ(read_only.host_path, disk.Host("RO.TXT"));
  EXPECT_EQ(read_only.answer, "");

  // A relative name is described from the root.
  const testing::CurrentDirectory here(disk.folder.path());
  EXPECT_EQ(disk.files.OpenRead("LOOP").error, 76);
  EXPECT_EQ(disk.files.DescribeFailure("LOOP").host_path, disk.Host("LOOP"));
}

TEST(PosixFilesCreate, KeepsTheGivenCaseAndTruncatesAnExistingFile) {
  Disk disk;
  disk.folder.Put("file.txt", "old and longer");
  // The new content is shorter on purpose: 3 bytes over 14 would leave "new and longer" if the
  // file were not truncated. The name also finds "file.txt" through case, and the snapshot shows
  // that the host spelling stays as it was.
  EXPECT_EQ(disk.WriteFile("D:\\FILE.TXT", "new"), host::kOk);
  EXPECT_EQ(disk.WriteFile("D:\\NewFile.Txt", "made"), host::kOk);
  EXPECT_EQ(disk.WriteFile("D:NODELIST.123", "drive-relative"), host::kOk);
  EXPECT_EQ(
      disk.folder.Snapshot(),
      (Snapshot{{"file.txt", "new"}, {"NewFile.Txt", "made"}, {"NODELIST.123", "drive-relative"}}));
}

TEST(PosixFilesData, ReadsBackEveryByteWritten) {
  Disk disk;
  // The length is given because the text has a zero byte in it, at which a plain literal would
  // end: 7 letters and a dot's worth of name, CR, LF, then 0x00, 0x1A and 0xFF make 12 bytes. A
  // text-mode reading that stopped at 0x1A or changed CR LF would lose data here.
  std::string bytes("ORB.CFG\r\n\0\x1a\xff", 12);
  // As 7 is odd, its multiples run through all 256 byte values before they repeat. The content
  // comes to 1048576 + 12 = 1048588 bytes.
  for (int i = 0; i < (1 << 20); ++i) bytes += static_cast<char>(i * 7);
  const host::DosResult<host::FileHandle> file = disk.files.Create("D:\\DATA.BIN");
  ASSERT_TRUE(file.ok()) << file.error;
  EXPECT_EQ(disk.files.Write(file.value, bytes.substr(0, 5)), host::kOk);
  EXPECT_EQ(disk.files.Write(file.value, bytes.substr(5)), host::kOk);
  EXPECT_EQ(disk.files.Commit(file.value), host::kOk);
  EXPECT_EQ(disk.files.Close(file.value), host::kOk);
  const host::DosResult<std::string> back = disk.ReadAll("D:\\data.bin");
  EXPECT_EQ(back.error, host::kOk);
  // Compared as a plain truth value, so that a mismatch prints the two sizes and not a megabyte of
  // bytes.
  EXPECT_TRUE(back.value == bytes) << back.value.size() << " bytes back of " << bytes.size();
}

// A file that another program wrote is synced by name, one this process may only read too;
// a name that is no file is a failure.
TEST(PosixFilesData, MakesAFileAnotherProgramWroteDurable) {
  Disk disk;
  disk.folder.Put("ARC/NODELIST.Z01", "an archive");
  disk.folder.Put("ARC/KEPT.ZIP", "a read-only archive");
  std::filesystem::permissions(disk.folder.path() / "ARC/KEPT.ZIP",
                               std::filesystem::perms::owner_read);
  disk.folder.PutDirectory("ARC/SUB");
  // The answers separate a missing file in a folder that exists (53), a folder that is missing
  // (76) and a name that is itself a folder (75).
  const std::pair<const char*, host::DosError> cases[] = {
      {"D:\\ARC\\NODELIST.Z01", host::kOk}, {"D:\\arc\\nodelist.z01", host::kOk},
      {"D:\\ARC\\KEPT.ZIP", host::kOk},     {"D:\\ARC\\NODELIST.Z02", 53},
      {"D:\\NONE\\NODELIST.Z01", 76},       {"D:\\ARC\\SUB", 75},
  };
  for (const auto& [name, error] : cases) {
    EXPECT_EQ(disk.files.MakeDurable(name), error) << name;
  }
  // The sync must open the file without truncating it or writing to it, so its bytes are the same
  // afterwards.
  EXPECT_EQ(disk.folder.Read("ARC/NODELIST.Z01"), "an archive");
}

TEST(PosixFilesData, AppendWritesAfterTheLastByte) {
  Disk disk;
  // The file does not exist yet, so this also checks that opening for append creates it, in the
  // spelling given.
  const host::DosResult<host::FileHandle> first = disk.files.OpenAppend("D:\\ORB.LOG");
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(disk.files.Write(first.value, "one\r\n"), host::kOk);
  EXPECT_EQ(disk.files.Close(first.value), host::kOk);

  const host::DosResult<host::FileHandle> second = disk.files.OpenAppend("D:\\orb.log");
  ASSERT_TRUE(second.ok()) << second.error;
  // The stream is a temporary object, destroyed at the end of this statement, so its bytes have
  // reached the file before the next write. The handle was opened when the file ended at byte 5;
  // writing at that remembered place would overwrite "other", whereas the end has to be found anew
  // for each write.
  std::ofstream(disk.Host("ORB.LOG"), std::ios::app) << "other\r\n";  // another writer meanwhile
  EXPECT_EQ(disk.files.Write(second.value, "two\r\n"), host::kOk);
  EXPECT_EQ(disk.files.Close(second.value), host::kOk);
  EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"ORB.LOG", "one\r\nother\r\ntwo\r\n"}}));
}

// A device is no file, so a full one cannot stand in for a full disk: the open is refused. A
// full disk's own failure number is the write's (AWriteCutShortLeavesNoPartOfItsBytes).
// Whether a save could make its file in a folder, asked before the form: a folder of the system's
// programs is refused whoever asks, root too; a folder that is missing is no path.
TEST(PosixFilesCreate, TellsBeforehandWhetherAFolderTakesNewFiles) {
  Disk disk;
  disk.folder.PutDirectory("SITE");
  // The Disk's own file services know D: alone, so a second PosixFiles is built on the same folder
  // with U: added.
  dos::DriveTable drives = Disk::Drives(disk.folder);
  drives.Map('U', "/usr");
  posix::PosixFiles files(drives);
  EXPECT_EQ(files.CheckCanCreateIn("D:\\SITE\\"), host::kOk);
  EXPECT_EQ(files.CheckCanCreateIn("D:\\"), host::kOk);
  EXPECT_EQ(files.CheckCanCreateIn("D:\\GONE\\"), 76);
  EXPECT_EQ(files.CheckCanCreateIn("U:\\BIN\\"), 75);
  // No mapping for C: is made here, and the expectation shows where it leads: "C:\BIN\" stands for
  // the host's /bin, refused with 75 where that folder exists and 76 where it does not.
  EXPECT_EQ(files.CheckCanCreateIn("C:\\BIN\\"), std::filesystem::exists("/bin") ? 75 : 76);
  // The check may not leave a trial file behind, since it is only a question.
  EXPECT_TRUE(std::filesystem::is_empty(disk.folder.path() / "SITE"));
}

TEST(PosixFilesData, AFullDeviceIsNoFileToWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this host has no /dev/full";
  dos::DriveTable drives;
  // FULL finds /dev/full through the lookup that ignores case, so the 75 below is a refusal of the
  // device and not a name that was not found, which would be 53 for a read.
  drives.Map('F', "/dev");
  posix::PosixFiles files(drives);
  EXPECT_EQ(files.OpenAppend("F:\\FULL").error, 75);
  EXPECT_EQ(files.Create("F:\\FULL").error, 75);
}

// A disk that fills up in the middle of a write takes part of the bytes, then refuses the rest;
// a limit on the file size does the same on any disk.
TEST(PosixFilesData, AWriteCutShortLeavesNoPartOfItsBytes) {
  struct Case {
    const char* name;
    bool append;
    std::string before;  // what the file holds, written in a first call that fits
    std::string refused;
  };
  const Case cases[] = {
      {"a log line", true, "\r\n==[Begin ORB]== 05-03-1995 06:30:00\r\n",
       "06:30:00 ORB Command Line Options: -LOG\r\n"},
      {"a new file", false, "D:\\NL\\\r\n", std::string(4096, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    // The size limit and the ignored signal belong to a whole process, so they are set in a child
    // and cannot disturb later tests. The child leaves through _exit, which skips destructors:
    // otherwise its copy of the Disk would clean up the folder that the parent still has to read.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
      const host::DosResult<host::FileHandle> file =
          c.append ? disk.files.OpenAppend("D:\\FILE") : disk.files.Create("D:\\FILE");
      // The first write runs before the limit is set and has to succeed. Exit codes 1 and 2 mark a
      // failed preparation, so that it cannot be taken for the 61 the parent expects.
      if (!file.ok() || disk.files.Write(file.value, c.before) != host::kOk) _exit(1);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      // Five more bytes fit after the first write. For "a new file" the first write is 8 bytes, so
      // the limit is 13, and of the 4096 refused bytes the system can take 5 before it fails.
      // Those 5 must be taken off again, back to 8. The hard limit stays as getrlimit gave it.
      limit.rlim_cur = c.before.size() + 5;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
      const host::DosError error = disk.files.Write(file.value, c.refused);
      disk.files.Close(file.value);
      // The error number travels to the parent as the exit status, which holds values up to 255.
      _exit(error);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 61);
    EXPECT_EQ(disk.folder.Read("FILE"), c.before);
  }
}

TEST(PosixFilesHandles, OnlyOpenHandlesWork) {
  Disk disk;
  disk.folder.Put("a.txt", "a");
  const host::DosResult<host::FileHandle> a = disk.files.OpenRead("D:\\A.TXT");
  const host::DosResult<host::FileHandle> b = disk.files.Create("D:\\B.TXT");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a.value, b.value);
  EXPECT_EQ(disk.files.Close(a.value), host::kOk);
  std::array<char, 4> buffer{};
  // The list covers a handle already closed, the value for no handle, the numbers of the standard
  // descriptors and a number that was never handed out. That 0, 1 and 2 are refused shows that a
  // handle is checked against those given out and not simply passed on to the system as a
  // descriptor.
  for (host::FileHandle handle : {a.value, host::kNoHandle, 0, 1, 2, b.value + 1}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(disk.files.Read(handle, buffer).error, 52);
    EXPECT_EQ(disk.files.Write(handle, "x"), 52);
    EXPECT_EQ(disk.files.Commit(handle), 52);
    EXPECT_EQ(disk.files.Close(handle), 52);
  }
  // The refused calls around it have not harmed the one handle that is still open.
  EXPECT_EQ(disk.files.Write(b.value, "b"), host::kOk);
  EXPECT_EQ(disk.files.Close(b.value), host::kOk);
  EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"a.txt", "a"}, {"B.TXT", "b"}}));
}

TEST(PosixFilesDelete, WildcardsTakeOrdinaryVisible83FilesOnly) {
  Disk disk;
  for (const char* file : {"NODELIST.Z23", "NODELIST.ZIP", "nodelist.z", "NODELIST.A23", "NODELIST",
                           ".NODELIST.Z99", ".Z", "NODELIST.ZIPX", "sub/NODELIST.Z01"}) {
    disk.folder.Put(file, file);
  }
  disk.folder.PutDirectory("NODELIST.ZZZ");
  // Three names match: NODELIST.Z23, NODELIST.ZIP and, through case, nodelist.z. NODELIST.ZIPX
  // stays because a four-letter extension does not fit the 8.3 form, the dot files because they
  // are hidden, NODELIST.ZZZ because it is a folder, and the file in sub because a pattern covers
  // a single folder.
  EXPECT_EQ(disk.files.Delete("D:\\NODELIST.Z*"), host::kOk);
  const Snapshot left = {{"NODELIST.A23", "NODELIST.A23"},         {"NODELIST", "NODELIST"},
                         {".NODELIST.Z99", ".NODELIST.Z99"},       {".Z", ".Z"},
                         {"NODELIST.ZIPX", "NODELIST.ZIPX"},       {"sub", "<dir>"},
                         {"sub/NODELIST.Z01", "sub/NODELIST.Z01"}, {"NODELIST.ZZZ", "<dir>"}};
  EXPECT_EQ(disk.folder.Snapshot(), left);
  // With the matches gone, the same pattern is now a failure: deleting nothing is 53, not success.
  EXPECT_EQ(disk.files.Delete("D:\\NODELIST.Z*"), 53);
  EXPECT_EQ(disk.folder.Snapshot(), left);
  EXPECT_EQ(disk.files.Delete("D:\\SUB\\*.*"), host::kOk);
  EXPECT_FALSE(disk.folder.Snapshot().contains("sub/NODELIST.Z01"));
}

// A pattern sees each host name in its code page 437 form; a name that has none (not UTF-8,
// or a character without a symbol) matches nothing, "*.*" included.
TEST(PosixFilesDelete, WildcardsSeeHostNamesAsCodePage437) {
  Disk disk;
  for (const char* file : {"NODELIST.1\xC3\xA4", "NODELIST.1\xC2\xBF", "NODELIST.1\xFF",
                           "NODELIST.1\xE2\x82\xAC", "\xFF\xFE", "\xC3"}) {
    disk.folder.Put(file, file);
  }
  EXPECT_EQ(disk.files.FindFirst("D:\\NODELIST.?\x84", 0).error, host::kOk);
  // The "?" stands for one code page 437 character, not one host byte: "\xC3\xA4" is two bytes on
  // the host but the single character 0x84 in DOS form. So the names ending in ä and ¿ are both
  // taken, while the euro sign, which has no such form, is left.
  EXPECT_EQ(disk.files.Delete("D:\\NODELIST.1?"), host::kOk);
  const Snapshot left = {{"NODELIST.1\xFF", "NODELIST.1\xFF"},
                         {"NODELIST.1\xE2\x82\xAC", "NODELIST.1\xE2\x82\xAC"},
                         {"\xFF\xFE", "\xFF\xFE"},
                         {"\xC3", "\xC3"}};
  EXPECT_EQ(disk.folder.Snapshot(), left);
  EXPECT_EQ(disk.files.FindFirst("D:\\*.*", 0).error, 53);
  EXPECT_EQ(disk.files.Delete("D:\\*.*"), 53);
  EXPECT_EQ(disk.files.Delete("D:\\NODELIST.1\xA8"), 53);
  EXPECT_EQ(disk.folder.Snapshot(), left);
}

TEST(PosixFilesDelete, NamesThatMatchNoOrdinaryFile) {
  struct Case {
    const char* dos_pattern;
    host::DosError error;
  };
  // Delete answers 53 for a missing folder or an unmapped drive, where opening a file answers 76.
  // A folder given by its plain name is 75, but a wildcard passes over it, so "SUB*" finds nothing
  // and is 53. A hidden file counts as missing even when its exact name is given.
  const Case cases[] = {
      {"D:\\*.BAK", 53},         {"D:\\MISSING.TXT", 53},
      {"D:\\NONE\\*.*", 53},     {"D:\\NONE\\FILE.TXT", 53},
      {"D:\\FILE.TXT\\*.*", 53}, {"Q:\\FILE.TXT", 53},
      {"D:\\.hidden", 53},       {"D:\\.HIDDEN", 53},
      {"D:\\SUB\\", 53},         {"D:\\", 53},
      {"D:\\SUB", 75},           {"D:\\SUB*", 53},
      {"D:\\A+B.*", 64},
  };
  Disk disk;
  disk.folder.Put("file.txt");
  disk.folder.Put(".hidden");
  disk.folder.PutDirectory("sub");
  const Snapshot before = disk.folder.Snapshot();
  for (const Case& c : cases) EXPECT_EQ(disk.files.Delete(c.dos_pattern), c.error) << c.dos_pattern;
  EXPECT_EQ(disk.folder.Snapshot(), before);
}

TEST(PosixFilesDelete, OneNameDeletesThroughCase) {
  Disk disk;
  // Put without content writes "x", as the snapshot below shows.
  disk.folder.Put("file.txt");
  disk.folder.Put("other.txt");
  EXPECT_EQ(disk.files.Delete("D:\\FILE.TXT"), host::kOk);
  EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"other.txt", "x"}}));
}

// Made in reverse order; byte order puts "C.TXT" before "a2.txt".
void PutTextFiles(const TempFolder& folder) {
  for (const char* file : {"a2.txt", "C.TXT", "B.TXT", "A.TXT"}) folder.Put(file, file);
}

TEST(PosixFilesDelete, AReadOnlyFileStopsTheDeletionInByteOrder) {
  Disk disk;
  PutTextFiles(disk.folder);
  disk.folder.MakeReadOnly("B.TXT");
  EXPECT_EQ(disk.files.Delete("D:\\B.TXT"), 75);
  // Matches are taken in byte order, so A.TXT is deleted, B.TXT stops the call, and C.TXT and
  // a2.txt are not reached. The files deleted before the failure stay deleted; the call is not all
  // or nothing.
  EXPECT_EQ(disk.files.Delete("D:\\*.TXT"), 75);
  EXPECT_EQ(disk.folder.Snapshot(),
            (Snapshot{{"B.TXT", "B.TXT"}, {"C.TXT", "C.TXT"}, {"a2.txt", "a2.txt"}}));
}

TEST(PosixFilesDelete, AFileHeldOpenIs55) {
  Disk disk;
  PutTextFiles(disk.folder);
  // The file is opened by a lower-case name and deleted by an upper-case one, so the refusal has
  // to go by the file found on the host and not by the DOS name used.
  const host::DosResult<host::FileHandle> held = disk.files.OpenRead("D:\\b.txt");
  ASSERT_TRUE(held.ok()) << held.error;
  // POSIX would let an open file be unlinked, so the 55 comes from the file services' own
  // knowledge of their open handles.
  EXPECT_EQ(disk.files.Delete("D:\\B.TXT"), 55);
  EXPECT_EQ(disk.files.Delete("D:\\*.TXT"), 55);
  EXPECT_EQ(disk.folder.Snapshot(),
            (Snapshot{{"B.TXT", "B.TXT"}, {"C.TXT", "C.TXT"}, {"a2.txt", "a2.txt"}}));
  EXPECT_EQ(disk.files.Close(held.value), host::kOk);
  // Closing the handle is enough to lift the refusal. A.TXT was already deleted by the earlier
  // call, which stopped at B.TXT, and the remaining three go now.
  EXPECT_EQ(disk.files.Delete("D:\\*.TXT"), host::kOk);
  EXPECT_EQ(disk.folder.Snapshot(), Snapshot{});
}

TEST(PosixFilesFindFirst, GivesTheDosAttributeByte) {
  using namespace host::attr;
  struct Case {
    const char* dos_pattern;
    std::uint8_t attributes;
    host::DosError error;
    // Compared for rows that succeed; the 0 in a failing row is never looked at.
    std::uint8_t found;
  };
  // The attributes asked for add kinds to the search and do not narrow it: PLAIN.TXT is found with
  // kDirectory set too. For "*.*" with kHidden the answer is plain.txt: ".hid" is not matched by
  // the pattern although its exact name is found with the same attributes, and Sub is left out
  // because kDirectory was not asked for.
  const Case cases[] = {
      {"D:\\SUB", kDirectory, host::kOk, kDirectory},
      {"D:\\sub", kDirectory | kHidden, host::kOk, kDirectory},
      {"D:\\SUB", 0, 53, 0},
      {"D:\\SUB\\", kDirectory, 76, 0},
      {"D:\\PLAIN.TXT", 0, host::kOk, kArchive},
      {"D:\\PLAIN.TXT", kDirectory, host::kOk, kArchive},
      {"D:\\RO.TXT", 0, host::kOk, kArchive | kReadOnly},
      {"D:\\.hid", 0, 53, 0},
      {"D:\\.hid", kHidden, host::kOk, kArchive | kHidden},
      {"D:\\SUB\\.", kDirectory, host::kOk, kDirectory},
      // Wildcards: the first match in byte order that the attributes admit.
      {"D:\\*.TXT", 0, host::kOk, kArchive},
      {"D:\\R*.*", 0, host::kOk, kArchive | kReadOnly},
      {"D:\\S*", kDirectory, host::kOk, kDirectory},
      {"D:\\S*", 0, 53, 0},
      {"D:\\*.*", kHidden, host::kOk, kArchive},
      {"D:\\*.BAK", kDirectory | kHidden, 53, 0},
      {"D:\\MISSING.TXT", kDirectory, 53, 0},
      {"D:\\NODIR\\*.*", kDirectory, 76, 0},
      {"D:\\A+B", kDirectory, 64, 0},
  };
  Disk disk;
  disk.folder.PutDirectory("Sub");
  disk.folder.Put("plain.txt");
  disk.folder.Put("ro.txt");
  disk.folder.MakeReadOnly("ro.txt");
  disk.folder.Put(".hid");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_pattern);
    const host::DosResult<std::uint8_t> found = disk.files.FindFirst(c.dos_pattern, c.attributes);
    EXPECT_EQ(found.error, c.error);
    if (found.ok()) {
      EXPECT_EQ(found.value, c.found);
    }
  }
}

TEST(PosixFilesRename, ReplacesAnOrdinaryTargetOnly) {
  struct Case {
    const char* from;
    const char* to;
    host::DosError error;
    Snapshot after;  // empty: nothing changed
  };
  // A wildcard in the source is a file that is not found (53), but in the target it is a name that
  // cannot be made (64). POSIX itself would let a rename replace a read-only file, so the 75 for
  // RO.TXT is a rule of the file services. Replacing B.TXT moves the new bytes under the old name
  // and makes A.TXT disappear.
  const Case cases[] = {
      {"D:\\A.TXT", "D:\\B.TXT", host::kOk, {{"B.TXT", "new"}, {"ro.txt", "ro"}, {"sub", "<dir>"}}},
      {"D:\\a.txt",
       "D:\\SUB\\Moved.Txt",
       host::kOk,
       {{"B.TXT", "old"}, {"ro.txt", "ro"}, {"sub", "<dir>"}, {"sub/Moved.Txt", "new"}}},
      {"D:\\A.TXT", "D:\\RO.TXT", 75, {}},
      {"D:\\A.TXT", "D:\\SUB", 75, {}},
      {"D:\\NONE.TXT", "D:\\C.TXT", 53, {}},
      {"D:\\A.TXT", "D:\\NODIR\\C.TXT", 76, {}},
      {"D:\\A.TXT", "D:\\C*.TXT", 64, {}},
      {"D:\\A*.TXT", "D:\\C.TXT", 53, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    Disk disk;
    disk.folder.Put("A.TXT", "new");
    disk.folder.Put("B.TXT", "old");
    disk.folder.Put("ro.txt", "ro");
    disk.folder.MakeReadOnly("ro.txt");
    disk.folder.PutDirectory("sub");
    const Snapshot before = disk.folder.Snapshot();
    EXPECT_EQ(disk.files.Rename(c.from, c.to), c.error);
    // An empty map can stand for "unchanged" because no row could really end with an empty folder:
    // ro.txt and sub are left in all of them.
    EXPECT_EQ(disk.folder.Snapshot(), c.after.empty() ? before : c.after);
  }
}

TEST(PosixFilesMakeDirectory, MakesOneLevel) {
  struct Case {
    const char* dos_name;
    host::DosError error;
  };
  // The rows share one Disk and build on each other, so their order matters. The first makes
  // NODELIST, the next two then fail with 75 because it exists in whatever case, and
  // "D:\nodelist\Old" puts its folder inside it. A trailing backslash asks for a level below a
  // folder that is not there, hence 76 for "NEW\".
  const Case cases[] = {
      {"D:\\NODELIST", host::kOk},
      {"D:\\NODELIST", 75},
      {"D:\\nodelist", 75},
      {"D:\\nodelist\\Old", host::kOk},
      {"D:\\NODIR\\X", 76},
      {"D:\\FILE.TXT", 75},
      {"D:\\NEW\\", 76},
      {"D:\\", 75},
      {"D:\\A*", 64},
  };
  Disk disk;
  disk.folder.Put("FILE.TXT");
  for (const Case& c : cases)
    EXPECT_EQ(disk.files.MakeDirectory(c.dos_name), c.error) << c.dos_name;
  EXPECT_EQ(disk.folder.Snapshot(),
            (Snapshot{{"FILE.TXT", "x"}, {"NODELIST", "<dir>"}, {"NODELIST/Old", "<dir>"}}));
}

TEST(PosixFilesTemporary, HiddenFileWhoseNameRenameAndDeleteResolve) {
  struct Case {
    const char* replaced;  // the file that the temporary file is made to replace
    const char* name_prefix;
    const char* host_dir;
  };
  // The prefix of the returned name must repeat the caller's own spelling, slashes and lower case
  // included, so that the name can be handed back to Rename and Delete as it stands.
  const Case cases[] = {
      {"D:\\SUB\\ORB.CFG", "D:\\SUB\\", "sub"},
      {"d:/sub/orb.cfg", "d:/sub/", "sub"},
      {"D:\\ORB.CFG", "D:\\", ""},
      {"D:ORB.CFG", "D:", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaced);
    Disk disk;
    disk.folder.Put("sub/ORB.CFG", "old");
    // Two temporaries for the same target live at once, so they need different names, and making
    // the second must not remove the first.
    std::string first_name, second_name;
    const host::DosResult<host::FileHandle> first =
        disk.files.CreateTemporary(c.replaced, first_name);
    const host::DosResult<host::FileHandle> second =
        disk.files.CreateTemporary(c.replaced, second_name);
    ASSERT_TRUE(first.ok() && second.ok()) << first.error << " " << second.error;
    EXPECT_NE(first_name, second_name);
    for (const std::string& name : {first_name, second_name}) {
      EXPECT_EQ(name.rfind(c.name_prefix, 0), 0u) << name;
      const std::string leaf = name.substr(std::string_view(c.name_prefix).size());
      EXPECT_EQ(leaf.front(), '.') << leaf;  // hidden on the host
      EXPECT_EQ(leaf.find_first_of("\\/"), std::string::npos) << leaf;
      EXPECT_TRUE(std::filesystem::is_regular_file(disk.folder.path() / c.host_dir / leaf));
    }
    EXPECT_EQ(disk.files.Write(first.value, "saved"), host::kOk);
    EXPECT_EQ(disk.files.Close(first.value), host::kOk);
    EXPECT_EQ(disk.files.Close(second.value), host::kOk);

    const std::string target = std::string(c.name_prefix) + "ORB.CFG";
    EXPECT_EQ(disk.files.Rename(first_name, target), host::kOk);
    EXPECT_EQ(disk.files.Delete(second_name), host::kOk);
    Snapshot expected = {{"sub", "<dir>"}, {"sub/ORB.CFG", "old"}};
    // Where the target is in sub, the rename replaces "old". In the two rows at the drive's root
    // there was no ORB.CFG yet, so a new file appears and the one in sub keeps its bytes.
    expected[std::string(c.host_dir).empty() ? "ORB.CFG" : "sub/ORB.CFG"] = "saved";
    EXPECT_EQ(disk.folder.Snapshot(), expected);
  }
}

// A signal that would end the program while a temporary file lives acts once the file has been
// renamed into place or removed: a save is never cut off, with its hidden file left behind.
TEST(PosixFilesTemporary, EndingSignalsWaitUntilItIsRenamedOrRemoved) {
  struct Case {
    int signal_number;
    bool rename;
    Snapshot after;
  };
  const Case cases[] = {{SIGTERM, true, {{"ORB.CFG", "whole"}}},
                        {SIGHUP, false, {{"ORB.CFG", "old"}}},
                        {SIGINT, true, {{"ORB.CFG", "whole"}}},
                        {SIGQUIT, false, {{"ORB.CFG", "old"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    Disk disk;
    disk.folder.Put("ORB.CFG", "old");
    // The signal has to end a whole process, so it is raised in a child. The parent then reads
    // from the status how the child died.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The default action of SIGQUIT also writes a core file, which a limit of zero prevents.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      std::string name;
      const host::DosResult<host::FileHandle> file =
          disk.files.CreateTemporary("D:\\ORB.CFG", name);
      if (!file.ok()) _exit(1);
      // The signal comes before a single byte is written. If it acted at once, the target would
      // still hold "old" and the hidden file would be left; "whole" in the target therefore proves
      // that the write, the close and the rename all ran with the signal pending.
      raise(c.signal_number);
      disk.files.Write(file.value, "whole");
      disk.files.Close(file.value);
      if (c.rename) {
        disk.files.Rename(name, "D:\\ORB.CFG");
      } else {
        disk.files.RemoveTemporary(name);
      }
      _exit(2);  // the signal should have ended the program by now
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Dying of the same signal, and not leaving with an exit code, shows that the signal was put
    // off and not swallowed, and a parent such as a shell sees the usual cause of the end.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << status;
    EXPECT_EQ(disk.folder.Snapshot(), c.after);
  }
}

TEST(PosixFilesTemporary, InTheCurrentDirectoryAndNotInAMissingOne) {
  Disk disk;
  std::string name;
  // This comes before the current folder is changed. A missing folder is 76, and no folder is made
  // for the sake of the temporary file.
  EXPECT_EQ(disk.files.CreateTemporary("D:\\NODIR\\ORB.CFG", name).error, 76);
  orb::testing::CurrentDirectory here(disk.folder.path());
  const host::DosResult<host::FileHandle> file = disk.files.CreateTemporary("ORB.CFG", name);
  ASSERT_TRUE(file.ok()) << file.error;
  // For a name without a folder the temporary name is a bare leaf too, so it resolves from the
  // current folder just as the target does.
  EXPECT_EQ(name.front(), '.');
  EXPECT_TRUE(std::filesystem::is_regular_file(disk.folder.path() / name));
  EXPECT_EQ(disk.files.Close(file.value), host::kOk);
  EXPECT_EQ(disk.files.Rename(name, "ORB.CFG"), host::kOk);
  EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"ORB.CFG", ""}}));
}

TEST(PosixFilesDrives, SelectsMappedDrivesOnly) {
  Disk disk;
  // Drives are counted from 0 for A:, so 2 is C:, 3 is D: and 4 is E:. E: has no mapping, so
  // selecting it is ignored without an error and D: stays current, as DOS programs find out by
  // asking again.
  EXPECT_EQ(disk.files.CurrentDrive(), 2);
  disk.files.SelectDrive(3);
  EXPECT_EQ(disk.files.CurrentDrive(), 3);
  disk.files.SelectDrive(4);
  EXPECT_EQ(disk.files.CurrentDrive(), 3);
  disk.files.SelectDrive(2);
  EXPECT_EQ(disk.files.CurrentDrive(), 2);
}

// A FIFO, a socket or a device where a file is expected is no file: every call answers at once
// (in a child, so that a call that blocks ends the test instead of hanging it), none of them
// opens, deletes or replaces it, and the probes say it is neither a file nor a folder.
TEST(PosixFilesSpecial, FifosSocketsAndDevicesAreNoFiles) {
  using Call = std::function<int(host::FileServices&, const std::string&)>;
  using Opener = host::DosResult<host::FileHandle> (host::FileServices::*)(std::string_view);
  // Turns one of the three opening methods into a Call that yields its error number, closing the
  // handle if the open should succeed against expectation.
  const auto opening = [](Opener open) -> Call {
    return [open](host::FileServices& files, const std::string& name) {
      const host::DosResult<host::FileHandle> file = (files.*open)(name);
      if (file.ok()) files.Close(file.value);
      return file.error;
    };
  };
  struct Case {
    const char* name;
    Call call;
    int result;
  };
  const Case cases[] = {
      {"OpenRead", opening(&host::FileServices::OpenRead), 75},
      {"Create", opening(&host::FileServices::Create), 75},
      {"OpenAppend", opening(&host::FileServices::OpenAppend), 75},
      {"FindFirst",
       [](host::FileServices& files, const std::string& name) {
         return files.FindFirst(name, host::attr::kDirectory | host::attr::kHidden).error;
       },
       53},
      {"Delete",
       [](host::FileServices& files, const std::string& name) { return files.Delete(name); }, 75},
      {"Rename onto it",
       [](host::FileServices& files, const std::string& name) {
         return files.Rename("D:\\FILE.TXT", name);
       },
       75},
      {"FileExists",
       [](host::FileServices& files, const std::string& name) {
         return dos::FileExists(files, name) ? 1 : 0;
       },
       0},
      {"DirExists",
       [](host::FileServices& files, const std::string& name) {
         return dos::DirExists(files, name) ? 1 : 0;
       },
       0},
  };
  Disk disk;
  disk.folder.Put("FILE.TXT", "file");
  // A plain open of a FIFO for reading waits until some process opens it for writing, and here
  // none does. A call that opened it would hang, which the time limit below turns into a failed
  // check.
  ASSERT_EQ(mkfifo(disk.Host("NODES.FIF").c_str(), 0644), 0);
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = disk.Host("nodes.soc");
  // The address structure has a short, fixed space for the path. Requiring the path to be strictly
  // shorter leaves at least one zero byte of the cleared array behind it, as copy adds no
  // terminator.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding is what makes the socket's file in the folder. Closing the socket later does not
  // remove that file, so it can still be examined at the end.
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 1), 0);
  // Following this link leads to a device whose reads never come to an end, so the checks have to
  // look at what the link leads to and not at the link alone.
  std::filesystem::create_symlink("/dev/zero", disk.folder.path() / "NODES.DEV");
  for (const char* special : {"D:\\NODES.FIF", "D:\\NODES.SOC", "D:\\NODES.DEV"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(special) + " " + c.name);
      // The call runs in a child for at most ten seconds, and its number comes back as an exit
      // status. No value at all means a hang or a crash, which compares unequal to every expected
      // number.
      const std::optional<int> result = orb::testing::ExitStatusOf(
          [&] { return c.call(disk.files, special); }, std::chrono::seconds(10));
      EXPECT_EQ(result, c.result) << "nullopt: the call blocked or crashed";
    }
  }
  // Wildcards pass over them.
  EXPECT_EQ(orb::testing::ExitStatusOf([&] { return disk.files.Delete("D:\\NODES.*"); },
                                       std::chrono::seconds(10)),
            53);
  EXPECT_EQ(orb::testing::ExitStatusOf(
                [&] {
                  return disk.files
                      .FindFirst("D:\\NODES.*", host::attr::kDirectory | host::attr::kHidden)
                      .error;
                },
                std::chrono::seconds(10)),
            53);
  close(listening);
  // Looks at the entry itself without following links, so NODES.DEV must still be the link and not
  // merely lead to a device that exists.
  const auto type = [&](const char* name) {
    return std::filesystem::symlink_status(disk.folder.path() / name).type();
  };
  EXPECT_EQ(type("NODES.FIF"), std::filesystem::file_type::fifo);
  EXPECT_EQ(type("nodes.soc"), std::filesystem::file_type::socket);
  EXPECT_EQ(type("NODES.DEV"), std::filesystem::file_type::symlink);
  EXPECT_EQ(disk.folder.Read("FILE.TXT"), "file");
}

// A temporary file is named for the process that made it. The next one made in a folder removes
// the program's own temporary files there whose process has ended, and nothing else.
TEST(PosixFilesTemporary, RemovesStaleOnesOfEndedProcessesOnly) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  // The child has to be waited for before its number counts as ended: until then it remains in the
  // process table and a test for its existence would still find it.
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string dead = std::to_string(ended);
  const std::string alive = std::to_string(getpid());
  struct Planted {
    std::string name;  // in sub/
    bool stays;
  };
  // One row alone goes: the exact form with a dead process and sixteen lower-case hex digits. The
  // others each miss it by a single trait, such as a process that lives, upper-case digits,
  // fifteen digits, an added ".keep" or a letter before the process number, so a looser match
  // would delete a file that is not the program's own.
  const std::vector<Planted> planted = {
      {".orb-" + dead + "-0123456789abcdef.tmp", false},
      {".orb-" + alive + "-0123456789abcdef.tmp", true},
      {".orb-1-0123456789abcdef.tmp", true},  // process 1 never ends
      {".orb-" + dead + "-0123456789ABCDEF.tmp", true},
      {".orb-" + dead + "-0123456789abcdef.tmp.keep", true},
      {".orb-" + dead + "-0123456789abcde.tmp", true},
      {".orb-" + dead + ".tmp", true},
      {".orb-x" + dead + "-0123456789abcdef.tmp", true},
      {".orb-notes.tmp", true},
      {".profile", true},
      {"ORB-" + dead + "-0123456789ABCDEF.TMP", true},
  };
  Disk disk;
  for (const Planted& p : planted) disk.folder.Put("sub/" + p.name, "kept");
  // These three names have the exact stale form, yet must stay: one is a folder, one a symbolic
  // link, and one lies at the drive's root while the save below is made in sub.
  const std::string stale_directory = ".orb-" + dead + "-fedcba9876543210.tmp";
  const std::string stale_link = ".orb-" + dead + "-1111111111111111.tmp";
  const std::string other_folder = ".orb-" + dead + "-2222222222222222.tmp";
  disk.folder.PutDirectory("sub/" + stale_directory);
  std::filesystem::create_symlink(".profile", disk.folder.path() / "sub" / stale_link);
  disk.folder.Put(other_folder, "kept");

  std::string name;
  const host::DosResult<host::FileHandle> file =
      disk.files.CreateTemporary("D:\\SUB\\ORB.CFG", name);
  ASSERT_TRUE(file.ok()) << file.error;
  // The new name carries this process's number and sixteen lower-case hex digits, the same form
  // the clean-up looks for, so a later run could recognize it once this process has ended.
  EXPECT_TRUE(
      std::regex_match(name, std::regex(R"(D:\\SUB\\\.orb-)" + alive + R"(-[0-9a-f]{16}\.tmp)")))
      << name;
  EXPECT_EQ(disk.files.Close(file.value), host::kOk);
  EXPECT_EQ(disk.files.RemoveTemporary(name), host::kOk);

  for (const Planted& p : planted) {
    EXPECT_EQ(std::filesystem::exists(disk.folder.path() / "sub" / p.name), p.stays) << p.name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(disk.folder.path() / "sub" / stale_directory));
  EXPECT_TRUE(std::filesystem::is_symlink(disk.folder.path() / "sub" / stale_link));
  EXPECT_TRUE(std::filesystem::exists(disk.folder.path() / other_folder));
}

// Makes every later read of a folder's entries fail with EIO, in this process only.
bool FailFolderReads() {
  // The filter loads the number of the system call and compares it with getdents64, the call that
  // reads folder entries. On a match it goes on to the next instruction, which answers EIO without
  // running the call; otherwise it skips one instruction and lets the call through.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_getdents64, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // The first call has to come before the second: without it, a process lacking special rights may
  // not install a filter. Once installed, a filter cannot be taken off, so this belongs in a child
  // process.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A folder whose entries cannot be read is a failure of the call ("57 Disk read error"), never
// a folder without the entries it holds; a save there still goes through.
TEST(PosixFilesListing, AFolderThatCannotBeReadIsAFailure) {
  // A child's exit status that differs from every result in the table, so that a host that forbids
  // the filter leads to a skipped test and not to a failure.
  constexpr int kNoFilter = 255;
  using Call = std::function<int(Disk&)>;
  struct Case {
    const char* name;
    Call call;
    int result;
  };
  const Case cases[] = {
      {"Delete", [](Disk& disk) { return disk.files.Delete("D:\\*.TXT"); }, 57},
      {"FindFirst", [](Disk& disk) { return disk.files.FindFirst("D:\\*.TXT", 0).error; }, 57},
      {"Listing::Read",
       [](Disk& disk) { return posix::Listing::Read(disk.folder.Host()).has_value() ? 1 : 0; }, 0},
      {"a save",
       [](Disk& disk) {
         // The first step that fails gives its own number as the result. Making a temporary file
         // also looks for stale ones in the folder, and that look fails here; it must not stop the
         // save.
         std::string name;
         const host::DosResult<host::FileHandle> file =
             disk.files.CreateTemporary("D:\\ORB.CFG", name);
         if (!file.ok()) return file.error;
         if (const host::DosError error = disk.files.Write(file.value, "new"); error != host::kOk)
           return error;
         if (const host::DosError error = disk.files.Close(file.value); error != host::kOk)
           return error;
         return disk.files.Rename(name, "D:\\ORB.CFG");
       },
       host::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.folder.Put("FILE.TXT", "file");
    disk.folder.Put("ORB.CFG", "old");
    // The folder is filled before the filter is set, and the filter lives in the child, so the
    // parent can still read and clean up the folder afterwards.
    const std::optional<int> result = orb::testing::ExitStatusOf(
        [&] { return FailFolderReads() ? c.call(disk) : kNoFilter; }, std::chrono::seconds(10));
    if (result == kNoFilter) GTEST_SKIP() << "no system call filter may be set here";
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(disk.folder.Read("FILE.TXT"), "file");
  }
}

// The steps of a save, as the program takes them: a temporary file made for the name, its bytes,
// then the rename over the name.
host::DosError Save(host::FileServices& files, std::string_view dos_name, std::string_view bytes) {
  // The temporary name comes back through this string and is needed twice: as the source of the
  // rename, or to remove the file if any step fails.
  std::string temporary;
  const host::DosResult<host::FileHandle> file = files.CreateTemporary(dos_name, temporary);
  if (!file.ok()) return file.error;
  host::DosError error = files.Write(file.value, bytes);
  // The bytes are committed before the rename, so that the target's name never comes to stand for
  // content that has not yet been synced.
  if (error == host::kOk) error = files.Commit(file.value);
  // The handle is closed even after a failed write or commit, but a close error counts only if
  // nothing failed before it.
  if (const host::DosError closed = files.Close(file.value); error == host::kOk) error = closed;
  if (error == host::kOk) error = files.Rename(temporary, dos_name);
  // Until the rename the old file is untouched, so removing the temporary one undoes the save. The
  // result of the removal is ignored, to return the error that caused it.
  if (error != host::kOk) files.RemoveTemporary(temporary);
  return error;
}

std::filesystem::perms PermissionsOf(const std::filesystem::path& path) {
  // Follows symbolic links, so the answer is the mode of the file at the end and not of a link.
  return std::filesystem::status(path).permissions();
}

// A save takes the place of the old file as it was: with its mode, whatever the saver's umask.
TEST(PosixFilesSave, KeepsTheModeOfTheFileItReplaces) {
  using std::filesystem::perms;
  // The modes are 0600, 0640 and 0755. With a umask of 022 a file made with 0666 would come out as
  // 0644, which is none of them, so the mode must really be copied from the old file.
  for (const perms mode : {perms::owner_read | perms::owner_write,
                           perms::owner_read | perms::owner_write | perms::group_read,
                           perms::owner_all | perms::group_read | perms::group_exec |
                               perms::others_read | perms::others_exec}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Disk disk;
    disk.folder.Put("ORB.CFG", "old");
    std::filesystem::permissions(disk.folder.path() / "ORB.CFG", mode);
    EXPECT_EQ(Save(disk.files, "D:\\orb.cfg", "new"), host::kOk);
    EXPECT_EQ(disk.folder.Snapshot(), (Snapshot{{"ORB.CFG", "new"}}));
    EXPECT_EQ(PermissionsOf(disk.folder.path() / "ORB.CFG"), mode);
  }
}

// Through a symbolic link (or a chain of them) the save replaces the file at its end, written
// beside it: the link stays the link it was.
TEST(PosixFilesSave, WritesThroughASymbolicLink) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it names
  };
  // A link's relative target is taken from the folder of the link: "../real/orb.cfg" in sub leads
  // to real/orb.cfg. In the chain the first link leads to a second one in sub, so following just
  // one step would replace middle.cfg.
  const Case cases[] = {
      {"relative", {{"sub/ORB.CFG", "../real/orb.cfg"}}},
      {"chain", {{"sub/ORB.CFG", "middle.cfg"}, {"sub/middle.cfg", "../real/orb.cfg"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    disk.folder.PutDirectory("sub");
    disk.folder.Put("real/orb.cfg", "old");
    std::filesystem::permissions(
        disk.folder.path() / "real/orb.cfg",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const auto& [link, target] : c.links) {
      std::filesystem::create_symlink(target, disk.folder.path() / link);
    }
    std::string temporary;
    const host::DosResult<host::FileHandle> file =
        disk.files.CreateTemporary("D:\\SUB\\ORB.CFG", temporary);
    ASSERT_TRUE(file.ok()) << file.error;
    // Made beside the file it replaces, so that the rename stays on its disk.
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(disk.folder.path())) {
      const std::string leaf = entry.path().filename().string();
      // Collects the name of the folder that holds each temporary file. A single "real" shows that
      // one file was made and that it was not put in sub, beside the link.
      if (leaf.rfind(".orb-", 0) == 0) made.push_back(entry.path().parent_path().filename());
    }
    EXPECT_EQ(made, std::vector<std::string>{"real"});
    EXPECT_EQ(disk.files.Write(file.value, "new"), host::kOk);
    EXPECT_EQ(disk.files.Close(file.value), host::kOk);
    // The target is again the DOS name of the link. A plain rename over that name would replace
    // the link by a file, so the link must be followed here as well, to the same end as when the
    // temporary file was made.
    EXPECT_EQ(disk.files.Rename(temporary, "D:\\SUB\\ORB.CFG"), host::kOk);
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(disk.folder.path() / link)) << link;
      EXPECT_EQ(std::filesystem::read_symlink(disk.folder.path() / link), target);
    }
    EXPECT_EQ(disk.folder.Read("real/orb.cfg"), "new");
    EXPECT_EQ(PermissionsOf(disk.folder.path() / "real/orb.cfg"),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A second save goes through the links that the first one left, and the check after it finds
    // no temporary file remaining from either.
    EXPECT_EQ(Save(disk.files, "D:\\SUB\\ORB.CFG", "again"), host::kOk);
    EXPECT_EQ(disk.folder.Read("real/orb.cfg"), "again");
    EXPECT_EQ(orb::testing::TemporariesUnder(disk.folder.path()), std::vector<std::string>{});
  }
}

// A saver that may set the owner (root) gives the new file the old one's owner and group.
TEST(PosixFilesSave, KeepsTheOwnerWhereTheSaverMaySetIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  Disk disk;
  disk.folder.Put("ORB.CFG", "old");
  // The system takes any number here, so these two need not belong to an existing user or group.
  // They differ from each other, so that a swap of owner and group would show.
  ASSERT_EQ(chown(disk.Host("ORB.CFG").c_str(), 12345, 23456), 0);
  ASSERT_EQ(chmod(disk.Host("ORB.CFG").c_str(), 0600), 0);
  EXPECT_EQ(Save(disk.files, "D:\\ORB.CFG", "new"), host::kOk);
  struct stat status {};
  ASSERT_EQ(stat(disk.Host("ORB.CFG").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 12345u);
  EXPECT_EQ(status.st_gid, 23456u);
  // The mask drops the bits that tell the file's type, leaving the permissions and the set-id and
  // sticky bits to compare.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(disk.folder.Read("ORB.CFG"), "new");
}

}  // namespace
}  // namespace orb
