// A program cross-built for another processor (arm64, armhf, s390x), run under qemu-user,
// against this build's program: the same nodelist run leaves the same files byte for byte, the
// archive included (both runs end in the same zip), and the same setup session shows the same
// screens and saves the same ORB.CFG. scripts/cross-test runs these with the cross build folder in
// ORB_CROSS_BUILD and qemu registered for its programs; without it they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "faked_date.h"
#include "program_equality.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// The time every run of these tests sees: day 123.
const std::string kWhen = "1995-05-03 06:30:00";

class CrossEquality : public ::testing::Test {
 protected:
  void SetUp() override {
    if (cross_build.empty())
      GTEST_SKIP() << "ORB_CROSS_BUILD is not set (scripts/cross-test sets it)";
    // With the cross build named, a missing program is a fault, not a reason to skip.
    for (const char* program : {"orb", "pkzip", "pkpak"}) {
      ASSERT_TRUE(fs::exists(fs::path(cross_build) / program)) << program << " in " << cross_build;
    }
    // The libfaketime that the cross build's programs take, or why there is none (libfaketime.txt,
    // written by its configure).
    std::ifstream chosen(fs::path(cross_build) / "libfaketime.txt");
    ASSERT_TRUE(std::getline(chosen, cross_faketime) && std::getline(chosen, cross_missing))
        << "no libfaketime.txt in " << cross_build;
    for (testing::TempFolder* root : {&linux_root, &cross_root}) {
      root->PutDirectory("PROG");
      root->PutDirectory("NL");
    }
    fs::copy_file(ORB_BINARY, linux_root.path() / "PROG" / "orb");
    fs::copy_file(fs::path(cross_build) / "orb", cross_root.path() / "PROG" / "orb");
  }

  // The command line that starts a program in its folder, with its build's stand-in archivers on
  // PATH, at kWhen when `date` holds the libfaketime of that build.
  static std::string Command(const testing::TempFolder& root, const std::string& build,
                             const std::string& date, const std::string& arguments) {
    return "cd " + Quoted(root.Host()) + " && export ORB_DRIVE_D=" + Quoted(root.Host()) +
           " PATH=" + Quoted(build + ":/usr/bin:/bin") + " TZ=UTC && " + date + "./PROG/orb " +
           arguments;
  }
  std::string LinuxCommand(const std::string& arguments, bool dated) const {
    return Command(linux_root, ORB_BUILD_DIR, dated ? testing::FakeDate(kWhen) : "", arguments);
  }
  std::string CrossCommand(const std::string& arguments, bool dated) const {
    // The faked clock's shared state that this test process made is laid out for its own
    // processor (tests/e2e/shared_fake_clock.cpp); the target's library makes its own.
    const std::string date = "env -u FAKETIME_SHARED LD_PRELOAD=" + Quoted(cross_faketime) +
                             " FAKETIME=" + Quoted(kWhen) + " FAKETIME_DONT_FAKE_MONOTONIC=1 ";
    return Command(cross_root, cross_build, dated ? date : "", arguments);
  }

  const std::string cross_build = Variable("ORB_CROSS_BUILD");
  std::string cross_faketime;
  std::string cross_missing;
  testing::TempFolder linux_root;
  testing::TempFolder cross_root;
};

TEST_F(CrossEquality, ANodelistRunWithLogZapNLAndZapOld) {
  if (!testing::FakeDateAvailable()) GTEST_SKIP() << testing::FakeDateMissing();
  if (cross_faketime.empty()) GTEST_SKIP() << cross_missing;
  testing::PlantNodelistRun({&linux_root, &cross_root});
  // zip keeps the nodelist's time in the archive: both lists get the same one.
  const auto when = fs::last_write_time(linux_root.path() / "NL/NODELIST.123");
  fs::last_write_time(cross_root.path() / "NL/NODELIST.123", when);
  const std::string arguments = "-Log -ZapNL -ZapOld </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(LinuxCommand(arguments, true).c_str()), 0);
  ASSERT_EQ(std::system(CrossCommand(arguments, true).c_str()), 0);
  testing::ExpectTheSameRun(cross_root, linux_root, testing::ArchiveBytes::kEvery);
}

// The form reads no date: the session runs on the real clock.
TEST_F(CrossEquality, ASetupSessionShowsTheSameScreensAndSavesTheSameFile) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const testing::Session on_linux = testing::SetupSession(LinuxCommand("-Setup", false), nullptr);
  const testing::Session on_cross = testing::SetupSession(CrossCommand("-Setup", false), &on_linux);
  testing::ExpectTheSameSession(on_cross, on_linux, cross_root, linux_root);
}

}  // namespace
}  // namespace orb
