// The archivers' files on Windows: a name in code page 437, as orb.exe passes it, reaches the
// folder Windows has of that name, to be read, listed, written and renamed into; a failure is
// told in the system's words.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archivers/archive_files.h"
#include "hosts/win32/win32_error_map.h"
#include "hosts/win32/win32_text.h"
#include "win32_folder.h"

namespace orb {
namespace {

bool WriteArchive(const std::string& path, std::string& error) {
  return archivers::ReplaceWholeFile(
      path, [](const archivers::ByteWriter& write) { return write("archive"); }, error);
}

TEST(Win32ArchiveNames, AFolderOfANonAsciiNameIsWrittenReadAndListed) {
  testing::Win32Folder folder;
  // Code page 437's 0x8E is the A with diaeresis, U+00C4.
  const std::filesystem::path windows_folder = folder.path() / L"\u00c4RC";
  std::filesystem::create_directory(windows_folder);
  const std::string arc = folder.Dos() + "\x8eRC\\";
  const std::string archive = arc + "NODELIST.Z23";

  std::string error;
  ASSERT_TRUE(WriteArchive(archive, error)) << error;
  std::ifstream written(windows_folder / L"NODELIST.Z23", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "archive");
  written.close();
  // Written again over the archive that is there.
  ASSERT_TRUE(WriteArchive(archive, error)) << error;

  EXPECT_EQ(archivers::KindOf(arc), archivers::PathKind::kFolder);
  EXPECT_EQ(archivers::KindOf(archive), archivers::PathKind::kFile);
  EXPECT_EQ(archivers::FileSize(archive), 7u);
  EXPECT_EQ(archivers::MatchingFiles(arc + "*.Z??"), std::vector<std::string>{archive});
  auto source = archivers::OpenForReading(archive, error);
  ASSERT_TRUE(source) << error;
  std::string bytes(7, '\0');
  EXPECT_TRUE(source->ReadAt(0, bytes.size(), bytes.data()));
  EXPECT_EQ(bytes, "archive");
  // Windows removes no file that is open.
  source.reset();
  EXPECT_EQ(archivers::ReadWholeFile(archive, error), "archive") << error;
  EXPECT_TRUE(archivers::ModificationStamp(archive).has_value());
  EXPECT_EQ(archivers::FolderOf(archive) + "\\", arc);
  EXPECT_TRUE(archivers::RemoveFile(archive, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(windows_folder / L"NODELIST.Z23"));
}

TEST(Win32ArchiveNames, AFailureIsToldInTheSystemsWords) {
  testing::Win32Folder folder;
  std::string error;
  EXPECT_FALSE(WriteArchive(folder.Dos() + "GONE\\NODELIST.Z23", error));
  const std::wstring answer = win32::SystemAnswer(ERROR_PATH_NOT_FOUND);
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(error, "cannot be written: " + win32::DosFromWide(answer, win32::kNoDosSymbol));
}

}  // namespace
}  // namespace orb
