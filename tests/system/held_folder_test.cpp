// A folder swapped for another between the resolution of a name and the operation on it: the
// operation still lands in the folder the name was resolved in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dos/drive_table.h"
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

std::vector<std::string> Names(const fs::path& folder) {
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

}  // namespace
}  // namespace orb
