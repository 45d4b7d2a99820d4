// The console's ending events wait while a save is in progress: the guards that hold them, and
// the files' saves that take a guard from the temporary file's creation until its rename or
// removal.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/win32/console_modes.h"
#include "hosts/win32/ending_events.h"
#include "hosts/win32/win32_files.h"
#include "win32_folder.h"

namespace orb {
namespace {

// The events end the program with the statuses of orb(1), as a POSIX shell shows SIGINT and
// SIGHUP: Ctrl-C and Ctrl-Break 130, a closed window, logoff or shutdown 129. Wine sends none of
// them to a program, so the handler is called in a child (this test program started again) as
// Windows calls it, and the child's exit code is read.
TEST(Win32EndingEvents, EndTheProgramWithTheirStatus) {
  constexpr const char* kEventVariable = "ORB_TEST_ENDING_EVENT";
  if (const char* event = std::getenv(kEventVariable)) {
    win32::ConsoleModes::OnControlEvent(static_cast<DWORD>(std::atoi(event)));
    FAIL() << "the handler returned";
  }
  struct Case {
    DWORD event;
    DWORD status;
  };
  const Case cases[] = {{CTRL_C_EVENT, 130},
                        {CTRL_BREAK_EVENT, 130},
                        {CTRL_CLOSE_EVENT, 129},
                        {CTRL_LOGOFF_EVENT, 129},
                        {CTRL_SHUTDOWN_EVENT, 129}};
  char self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    ASSERT_TRUE(SetEnvironmentVariableA(kEventVariable, std::to_string(c.event).c_str()));
    std::string command = "\"" + std::string(self) +
                          "\" --gtest_filter=Win32EndingEvents.EndTheProgramWithTheirStatus";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &child));
    const DWORD waited = WaitForSingleObject(child.hProcess, 30000);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(status, c.status);
  }
  SetEnvironmentVariableA(kEventVariable, nullptr);
}

TEST(Win32EndingEvents, WaitWhileAnyGuardHoldsThem) {
  EXPECT_TRUE(win32::EndingEventGuard::WaitUntilReleased(0));
  win32::EndingEventGuard first;
  first.Hold();
  first.Hold();  // a second hold is the same hold
  EXPECT_FALSE(win32::EndingEventGuard::WaitUntilReleased(0));
  {
    win32::EndingEventGuard second;
    second.Hold();
    first.Release();
    EXPECT_FALSE(win32::EndingEventGuard::WaitUntilReleased(0));
  }  // a guard that ends lets go
  EXPECT_TRUE(win32::EndingEventGuard::WaitUntilReleased(0));
  first.Release();  // not held: nothing changes
  EXPECT_TRUE(win32::EndingEventGuard::WaitUntilReleased(0));

  // The console's handler runs on a thread of its own, and waits there until the save is over.
  win32::EndingEventGuard save;
  save.Hold();
  std::atomic<bool> released{false};
  std::atomic<bool> waiting{false};
  std::thread saver([&] {
    while (!waiting.load()) std::this_thread::yield();
    released = true;
    save.Release();
  });
  waiting = true;
  EXPECT_TRUE(win32::EndingEventGuard::WaitUntilReleased(60000));
  EXPECT_TRUE(released.load());
  saver.join();
}

TEST(Win32EndingEvents, ASaveHoldsThemUntilItsFileIsRenamedOrRemoved) {
  for (const bool rename : {true, false}) {
    SCOPED_TRACE(rename ? "renamed" : "removed");
    const testing::Win32Folder folder;
    folder.Put("ORB.CFG", "old");
    win32::Win32Files files;
    std::string temporary;
    const host::DosResult<host::FileHandle> made =
        files.CreateTemporary(folder.Dos() + "ORB.CFG", temporary);
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_FALSE(win32::EndingEventGuard::WaitUntilReleased(0));
    EXPECT_EQ(files.Write(made.value, "new"), host::kOk);
    EXPECT_EQ(files.Close(made.value), host::kOk);
    EXPECT_FALSE(win32::EndingEventGuard::WaitUntilReleased(0)) << "closed is not yet saved";
    if (rename) {
      EXPECT_EQ(files.Rename(temporary, folder.Dos() + "ORB.CFG"), host::kOk);
    } else {
      EXPECT_EQ(files.RemoveTemporary(temporary), host::kOk);
    }
    EXPECT_TRUE(win32::EndingEventGuard::WaitUntilReleased(0));
    EXPECT_EQ(folder.Read("ORB.CFG"), rename ? "new" : "old");
  }
}

}  // namespace
}  // namespace orb
