// A program folder D:\PROG\ with a nodelist folder D:\NL\ and an archive folder D:\ARC\, the
// current directory in the same temporary folder, and today 3 May 1995 (day 123).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_host.h"
#include "made_archives.h"
#include "program_files.h"
#include "start/program_start.h"

namespace orb::testing {

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() : previous_directory_(std::filesystem::current_path()) {
    std::filesystem::current_path(fake.folder.path());
    fake.folder.PutDirectory("PROG");
    fake.folder.PutDirectory("NL");
    fake.folder.PutDirectory("ARC");
    fake.process.program_path = "D:\\PROG\\ORB";
    ArchiverMakesItsArchive();
  }
  ~RunFixture() override { std::filesystem::current_path(previous_directory_); }

  // Writes PROG/<name> with the five settings, each padded to its width.
  void WriteSettings(const std::string& nodelist_path = "D:\\NL\\",
                     const std::string& destination = "D:\\ARC\\",
                     const std::string& name = "NODELIST", const std::string& type = "ZIP",
                     const std::string& options = "", const std::string& file = "ORB.CFG") {
    fake.folder.Put("PROG/" + file,
                    SettingsFileOf(nodelist_path, destination, name, type, options));
  }

  // A fresh screen and devices for the next start.
  void Reset() {
    fake.video = host::VideoMemory{};
    fake.display = FakeDisplay{};
    fake.keyboard = FakeKeyboard{};
    fake.runner = FakeRunner{};
    ArchiverMakesItsArchive();
  }

  // The archiver writes the archive its command line names (the word before the last) with the
  // nodelist (the last word) in it, as a real one would: a ZIP archive for PKZIP, an ARC one
  // for PKPAK. A test of an archiver that makes nothing clears the action.
  void ArchiverMakesItsArchive() {
    fake.runner.action = [this](std::string_view command) {
      std::vector<std::string> words;
      for (std::size_t at = 0; at < command.size();) {
        const std::size_t blank = std::min(command.find(' ', at), command.size());
        if (blank > at) words.emplace_back(command.substr(at, blank - at));
        at = blank + 1;
      }
      if (words.size() < 3) return;
      const auto archive = fake.files.HostPath(words[words.size() - 2]);
      const auto nodelist = fake.files.HostPath(words.back());
      if (!archive.ok() || !nodelist.ok()) return;
      std::ofstream(archive.value, std::ios::binary)
          << ArchiveOfFile(nodelist.value, words.front() == "PKZIP");
    };
  }

  // Writes an archive of the nodelist, as the archiver would have made it (ZIP but for an
  // extension starting with A).
  void PutArchive(const std::string& archive, const std::string& nodelist) {
    const bool zip = std::filesystem::path(archive).extension().string().rfind(".A", 0) != 0;
    fake.folder.Put(archive, ArchiveOfFile(fake.folder.path() / nodelist, zip));
  }

  int Start(const std::string& command_line) {
    fake.process.command_line = command_line;
    return start::RunProgram(fake.host);
  }

  std::vector<std::string> Lines() const { return fake.Lines(); }
  bool Shows(const std::string& line) const {
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The attribute of the first cell of the last screen row that begins with `text`.
  int AttrOf(const std::string& text) const {
    for (int row = host::VideoMemory::kRows; row >= 1; --row) {
      if (RowText(fake.video, row).rfind(text, 0) == 0) return fake.video.Attr(row, 1);
    }
    return -1;
  }
  std::string Log() const { return fake.folder.Read("PROG/ORB.LOG"); }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(fake.folder.path() / relative);
  }
  std::string Dump() const {
    std::string dump;
    for (const auto& line : Lines()) dump += "|" + line + "\n";
    return dump;
  }

  FakeHost fake;

 private:
  std::filesystem::path previous_directory_;
};

}  // namespace orb::testing
