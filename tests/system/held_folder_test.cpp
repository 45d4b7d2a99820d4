// A folder swapped for another between the resolution of a name and the operation on it: the
// operation still lands in the folder the name was resolved in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "counted_calls.h"
#include "dos/drive_table.h"
#include "dos/failures.h"
#include "hosts/posix/folder_watches.h"
#include "hosts/posix/posix_files.h"
#include "temp_folder.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using orb::testing::TempFolder;

std::string Content(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

#if defined(__x86_64__)
// The calls that act on a name in a folder: the swap comes just before the first of them.
const std::set<long> kActing = {SYS_open,   SYS_openat,   SYS_creat,     SYS_unlink, SYS_unlinkat,
                                SYS_rename, SYS_renameat, SYS_renameat2, SYS_mkdir,  SYS_mkdirat};

// Runs `operation` in a traced child and, when the child is about to make its first acting
// call, exchanges `one` and `other`. The child's exit status; -1 when it did not exit.
int RunSwappingBeforeTheFirstAct(const std::function<int()>& operation, const fs::path& one,
                                 const fs::path& other) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    _exit(operation());
  }
  int status = 0;
  waitpid(child, &status, 0);
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool swapped = false;
  for (;;) {
    ptrace(swapped ? PTRACE_CONT : PTRACE_SYSCALL, child, nullptr, nullptr);
    if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
    user_regs_struct registers{};
    ptrace(PTRACE_GETREGS, child, nullptr, &registers);
    // At the entry of a call the kernel has not yet put a result in rax.
    const bool entry = static_cast<long long>(registers.rax) == -ENOSYS;
    if (entry && kActing.contains(static_cast<long>(registers.orig_rax))) {
      syscall(SYS_renameat2, AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
      swapped = true;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

struct SwapCase {
  const char* what;
  std::function<int(posix::PosixFiles&)> operation;
  // What the folder the name was resolved in holds afterwards, and the other folder.
  std::vector<std::string> held_after;
  std::vector<std::string> other_after;
};

// Each entry of a folder with what it holds; only the swap test, which needs x86-64, reads it.
[[maybe_unused]] std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string() + "=" +
                    (entry.is_directory() ? std::string("/") : Content(entry.path())));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each folder starts with OLD.A65 and LIST.TXT of its own; the names were resolved in NL.
TEST(HeldFolder, AnOperationLandsInTheFolderItsNameWasResolvedIn) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the swap is timed by tracing x86-64 system calls";
#else
  const auto read_is_held = [](posix::PosixFiles& files) {
    const host::DosResult<host::FileHandle> file = files.OpenRead("D:\\NL\\LIST.TXT");
    if (!file.ok()) return 2;
    char bytes[16] = {};
    const host::DosResult<std::size_t> got = files.Read(file.value, bytes);
    return got.ok() && std::string(bytes, got.value) == "held" ? 0 : 1;
  };
  const auto written = [](posix::PosixFiles& files) {
    const host::DosResult<host::FileHandle> file = files.Create("D:\\NL\\NEW.TXT");
    if (!file.ok()) return 2;
    return files.Write(file.value, "new") == host::kOk && files.Close(file.value) == host::kOk ? 0
                                                                                               : 1;
  };
  const std::vector<SwapCase> cases = {
      {"delete",
       [](posix::PosixFiles& files) {
         return files.Delete("D:\\NL\\OLD.A65") == host::kOk ? 0 : 1;
       },
       {"LIST.TXT=held"},
       {"LIST.TXT=other", "OLD.A65=other"}},
      {"wildcard delete",
       [](posix::PosixFiles& files) { return files.Delete("D:\\NL\\*.A??") == host::kOk ? 0 : 1; },
       {"LIST.TXT=held"},
       {"LIST.TXT=other", "OLD.A65=other"}},
      {"read",
       read_is_held,
       {"LIST.TXT=held", "OLD.A65=held"},
       {"LIST.TXT=other", "OLD.A65=other"}},
      {"create",
       written,
       {"LIST.TXT=held", "NEW.TXT=new", "OLD.A65=held"},
       {"LIST.TXT=other", "OLD.A65=other"}},
      {"rename",
       [](posix::PosixFiles& files) {
         return files.Rename("D:\\NL\\OLD.A65", "D:\\NL\\NEW.A65") == host::kOk ? 0 : 1;
       },
       {"LIST.TXT=held", "NEW.A65=held"},
       {"LIST.TXT=other", "OLD.A65=other"}},
      {"make directory",
       [](posix::PosixFiles& files) {
         return files.MakeDirectory("D:\\NL\\SUB") == host::kOk ? 0 : 1;
       },
       {"LIST.TXT=held", "OLD.A65=held", "SUB=/"},
       {"LIST.TXT=other", "OLD.A65=other"}},
  };
  for (const SwapCase& each : cases) {
    SCOPED_TRACE(each.what);
    TempFolder folder;
    folder.Put("NL/OLD.A65", "held");
    folder.Put("NL/LIST.TXT", "held");
    folder.Put("OTHER/OLD.A65", "other");
    folder.Put("OTHER/LIST.TXT", "other");
    dos::DriveTable drives;
    drives.Map('D', folder.path().string());
    posix::PosixFiles files(drives);
    // The folder is resolved and held before the child starts, as in a run that looked in it.
    ASSERT_TRUE(files.FindFirst("D:\\NL\\LIST.TXT", 0).ok());
    EXPECT_EQ(RunSwappingBeforeTheFirstAct([&] { return each.operation(files); },
                                           folder.path() / "NL", folder.path() / "OTHER"),
              0);
    // The folder the name was resolved in is now OTHER.
    EXPECT_EQ(Names(folder.path() / "OTHER"), each.held_after);
    EXPECT_EQ(Names(folder.path() / "NL"), each.other_after);
  }
#endif
}

// Whether the host reports the changes of a folder here: watches are made only where it does.
bool Watchable(const fs::path& folder) {
  posix::FolderWatches watches;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int watch = watches.Watch(fd);
  close(fd);
  return watch >= 0;
}

std::string ThreeDigits(int day) {
  const std::string digits = "00" + std::to_string(day);
  return digits.substr(digits.size() - 3);
}

// The system calls of a miss search of `tries` days in D:\TMP\FIDO\NL\ of `folder`, by new
// file services, as the locator makes its tries: the existence probe, then the FindFirst that
// tells a missing list from one that cannot be opened. -1 when it cannot be counted.
long SearchCalls(const TempFolder& folder, int tries) {
  std::unique_ptr<posix::PosixFiles> files;
  return orb::testing::CountedCalls(
      [&] {
        dos::DriveTable drives;
        drives.Map('D', folder.path().string());
        files = std::make_unique<posix::PosixFiles>(drives);
      },
      [&] {
        for (int day = tries; day >= 1; --day) {
          const std::string name = "D:\\TMP\\FIDO\\NL\\NODELIST." + ThreeDigits(day);
          if (files->OpenRead(name).ok() || files->FindFirst(name, 0).ok()) _exit(1);
        }
      });
}

// Why the calls of a child cannot be counted here, or nothing when they can.
std::string WhyNoCount() {
#if !defined(__x86_64__) && !defined(__aarch64__)
  return "counted by tracing the system calls of a child";
#endif
  // qemu-user lets no program trace another.
  if (ORB_EMULATED) return "counted by tracing the system calls of a child";
  return {};
}

// Waits until the folder's last change is more than a tick back, as for a folder nothing
// happened to since long before the run; false when that does not come within the deadline.
bool WaitUntilStill(const fs::path& folder) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    struct stat status {};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (stat(folder.c_str(), &status) != 0) return false;
    if (now.tv_sec - status.st_ctim.tv_sec > 3) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A search right after a file arrived in the nodelist folder, reached through a few folders:
// each try (the existence probe and the FindFirst that follows it) asks the host at most three
// times, where the folder changed in the same tick would otherwise be read again at each.
TEST(HeldFolder, ASearchRightAfterAFileArrivedAsksTheHostAtMostThreeTimesATry) {
  if (const std::string why = WhyNoCount(); !why.empty()) GTEST_SKIP() << why;
  TempFolder folder;
  for (int i = 0; i < 2000; ++i) folder.Put("TMP/FIDO/NL/FILE" + std::to_string(i) + ".DAT");
  if (!Watchable(folder.path() / "TMP/FIDO/NL")) GTEST_SKIP() << "the host reports no changes here";
  folder.Put("TMP/FIDO/NL/ARRIVED.1");
  const long many = SearchCalls(folder, 101);
  folder.Put("TMP/FIDO/NL/ARRIVED.2");
  const long one = SearchCalls(folder, 1);
  ASSERT_GE(many, 0);
  ASSERT_GE(one, 0);
  EXPECT_LE(static_cast<double>(many - one) / 100, 3.0) << many << " calls, " << one << " for one";
}

// In a folder that has been still for long, and in one of a million names, each try asks the
// host once: the probe's open checks the held folder, the listing read once answers for the
// name, and the FindFirst right after it is answered by the same look.
TEST(HeldFolder, ASettledSearchAsksTheHostOnceATryAtAnyFolderSize) {
  if (const std::string why = WhyNoCount(); !why.empty()) GTEST_SKIP() << why;
  for (const int names : {2'000, 1'000'000}) {
    SCOPED_TRACE(names);
    TempFolder folder;
    folder.PutDirectory("TMP/FIDO/NL");
    const fs::path nl = folder.path() / "TMP/FIDO/NL";
    const int nl_fd = open(nl.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(nl_fd, 0);
    // One call a file, so that a million are made in seconds.
    for (int i = 0; i < names; ++i) {
      const std::string name = "FILE" + std::to_string(i) + ".DAT";
      ASSERT_EQ(mknodat(nl_fd, name.c_str(), S_IFREG | 0644, 0), 0) << name;
    }
    close(nl_fd);
    ASSERT_TRUE(WaitUntilStill(nl));
    const long many = SearchCalls(folder, 366);
    const long one = SearchCalls(folder, 1);
    ASSERT_GE(many, 0);
    ASSERT_GE(one, 0);
    // Both read the folder once; what the whole search adds is its tries, and the few maps of
    // memory a sanitizer's allocator makes as it grows.
    EXPECT_GE(many - one, 365) << many << " calls, " << one << " for one";
    EXPECT_LE(many - one, 365 + 365 / 20) << many << " calls, " << one << " for one";
  }
}

// A held folder that just changed and is then renamed away, or removed while empty, with another
// made in its place: the next name in it is looked up in the new folder, a lower-case one too.
TEST(HeldFolder, AJustChangedFolderReplacedIsLeftForTheNewOne) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> replace;
  };
  const Case cases[] = {
      {"renamed away", [](const fs::path& nl) { fs::rename(nl, nl.parent_path() / "OLD"); }},
      {"removed", [](const fs::path& nl) { fs::remove(nl); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.PutDirectory("NL");  // just made, and empty
    dos::DriveTable drives;
    drives.Map('D', folder.path().string());
    posix::PosixFiles files(drives);
    EXPECT_EQ(files.FindFirst("D:\\NL\\LIST.TXT", 0).error, dos::FILE_NOT_FOUND);
    EXPECT_EQ(files.FindFirst("D:\\NL\\LIST.TXT", 0).error, dos::FILE_NOT_FOUND);
    c.replace(folder.path() / "NL");
    folder.Put("NL/list.txt", "new");
    EXPECT_TRUE(files.FindFirst("D:\\NL\\LIST.TXT", 0).ok());
    const host::DosResult<host::FileHandle> opened = files.OpenRead("D:\\NL\\LIST.TXT");
    ASSERT_TRUE(opened.ok());
    char bytes[8] = {};
    const host::DosResult<std::size_t> got = files.Read(opened.value, bytes);
    EXPECT_EQ(std::string(bytes, got.value), "new");
    files.Close(opened.value);
  }
}

// A folder above the held one renamed away within a tick, and the same path made anew: the
// held folder's own state is as it was, yet the next name is looked up in the new folder.
TEST(HeldFolder, AJustChangedFolderWhoseParentIsReplacedIsLeftForTheNewOne) {
  TempFolder folder;
  folder.PutDirectory("FIDO/NL");  // just made
  dos::DriveTable drives;
  drives.Map('D', folder.path().string());
  posix::PosixFiles files(drives);
  EXPECT_EQ(files.OpenRead("D:\\FIDO\\NL\\LIST.TXT").error, dos::FILE_NOT_FOUND);
  fs::rename(folder.path() / "FIDO", folder.path() / "FIDO.OLD");
  folder.Put("FIDO/NL/list.txt", "new");
  const host::DosResult<host::FileHandle> opened = files.OpenRead("D:\\FIDO\\NL\\LIST.TXT");
  ASSERT_TRUE(opened.ok());
  char bytes[8] = {};
  const host::DosResult<std::size_t> got = files.Read(opened.value, bytes);
  EXPECT_EQ(std::string(bytes, got.value), "new");
  files.Close(opened.value);
}

}  // namespace
}  // namespace orb
