/*
 * Checks the small questions put to the file system and the process: whether a file or a directory
 * exists, and what the program's own path is. The fixture fills a fake folder that answers as
 * drive D:, and File and Dir pass names to the probes through it. The program path test needs only
 * a fake process. The probes take DOS names, while the folder is filled with host names that use
 * "/" and keep their case.
 */
#include "dos/probes.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace orb {
namespace {

class Probes : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.folder.Put("NODELIST/nodelist.123");
    fake.folder.Put("NODELIST/.hidden");
    fake.folder.Put("NODELIST/LOCKED.TXT");
    // Read-only on purpose: a file must be found even when it can't be written.
    fake.folder.MakeReadOnly("NODELIST/LOCKED.TXT");
    fake.folder.PutDirectory(long_dir + "/SUB");
  }
  bool File(std::string_view name) { return dos::FileExists(fake.files, name); }
  bool Dir(std::string_view name) { return dos::DirExists(fake.files, name); }

  testing::FakeHost fake;
  // "D:\" and this name make exactly 79 characters.
  const std::string long_dir = std::string(76, 'L');
};

TEST_F(Probes, FileExistsAnswersForFilesOnly) {
  EXPECT_TRUE(File("D:\\NODELIST\\NODELIST.123"));  // upper case finds the lower-case file
  EXPECT_TRUE(File("d:/nodelist/nodelist.123"));
  EXPECT_TRUE(File("D:\\NODELIST\\.hidden"));
  EXPECT_TRUE(File("D:\\NODELIST\\LOCKED.TXT"));
  // The length of 29 carries the NUL and ".BAK" along; the name ends at the NUL, so the existing
  // file is found.
  EXPECT_TRUE(File(std::string("D:\\NODELIST\\NODELIST.123\0.BAK", 29)));
  EXPECT_FALSE(File(""));
  EXPECT_FALSE(File("D:\\NODELIST"));
  EXPECT_FALSE(File("D:\\NODELIST\\NODELIST.124"));
  EXPECT_FALSE(File("D:\\NODELIST\\NODELIST.*"));
  EXPECT_FALSE(File("D:\\NODELIST\\NODE|IST.123"));
  EXPECT_FALSE(File("Q:\\NODELIST\\NODELIST.123"));
}

TEST_F(Probes, DirExistsKnowsRootsDrivesAndDirectories) {
  const int drive_before = fake.files.CurrentDrive();
  EXPECT_TRUE(Dir("\\"));
  EXPECT_TRUE(Dir("D:"));
  EXPECT_TRUE(Dir("d:\\"));
  EXPECT_TRUE(Dir("C:"));
  EXPECT_FALSE(Dir("Q:"));
  EXPECT_FALSE(Dir("Q:\\"));
  // Asking about other drives, present or not, must leave the current drive as it was.
  EXPECT_EQ(fake.files.CurrentDrive(), drive_before);

  EXPECT_TRUE(Dir("D:\\NODELIST"));
  EXPECT_TRUE(Dir("D:\\nodelist"));
  // A trailing backslash is accepted after a drive, as in "d:\", but not after a directory name.
  EXPECT_FALSE(Dir("D:\\NODELIST\\"));
  EXPECT_FALSE(Dir("D:\\NODELIST\\NODELIST.123"));
  EXPECT_FALSE(Dir("D:\\N*"));
  EXPECT_FALSE(Dir("D:\\NODELIS?"));
  EXPECT_FALSE(Dir("D:\\MISSING"));
  EXPECT_FALSE(Dir(""));
}

TEST_F(Probes, OnlyTheFirst79CharactersAreProbed) {
  const std::string dir = "D:\\" + long_dir;
  ASSERT_EQ(dir.size(), dos::PROBE_NAME_MAX);
  EXPECT_TRUE(Dir(dir + "\\SUB\\X"));  // 85 characters
  EXPECT_TRUE(Dir(dir + "\\"));        // the trailing "\" is cut off too
  // Also 79 characters, but the last one differs, which shows that the 79th character still
  // counts.
  EXPECT_FALSE(Dir(dir.substr(0, 78) + "X"));
}

TEST(ProgramPath, IsUpperCasedOrEmpty) {
  testing::FakeProcess process;
  process.program_path = "d:\\tools\\packer.exe";
  EXPECT_EQ(dos::ProgramPath(process), "D:\\TOOLS\\PACKER.EXE");
  process.program_path = "\\opt\\orb\\orb-\xe4";
  EXPECT_EQ(dos::ProgramPath(process), "\\OPT\\ORB\\ORB-\xe4");
  process.program_path = "\\" + std::string(120, 'p');
  // The limit of 79 characters for probed names does not apply here.
  EXPECT_EQ(dos::ProgramPath(process).size(), 121u);  // a long path is kept whole
  process.program_path.reset();
  EXPECT_EQ(dos::ProgramPath(process), "");
}

}  // namespace
}  // namespace orb
