// Two builds of ORB side by side on the same input: the files a nodelist run leaves, and the
// screens and saved ORB.CFG of one scripted setup session in tmux. The Windows program under
// wine (windows_equality_test.cpp) and a cross-built one under qemu (cross_equality_test.cpp) are
// held to this build's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "formats/zip_layout.h"
#include "program_files.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace orb::testing {

inline std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The nodelist, older lists of this year and the last, and old archives of both kinds, for a
// run of -Log -ZapNL -ZapOld on day 123 of 1995; the same bytes in each folder given.
inline void PlantNodelistRun(const std::vector<const TempFolder*>& roots) {
  const std::string nodelist = Capture(
      "sh " + Quoted(std::string(ORB_SOURCE_DIR) + "/scripts/make-nodelist") + " 1995 123 300");
  for (const TempFolder* root : roots) {
    root->Put("PROG/ORB.CFG", SettingsFile());
    root->Put("ARC/NODELIST.Z16", "x");
    root->Put("ARC/NODELIST.Z09", "x");
    root->Put("ARC/NODELIST.A16", "x");
    root->Put("NL/NODELIST.123", nodelist);
    root->Put("NL/NODELIST.116", "an older list\r\n");
    root->Put("NL/NODELIST.109", "an older list\r\n");
    root->Put("NL/NODELIST.360", "last year's list\r\n");
  }
}

// What unzip says of an archive: its names, then each file's bytes.
inline std::map<std::string, std::string> ArchiveContents(const std::string& archive) {
  std::map<std::string, std::string> contents;
  const std::string names = Capture("unzip -Z1 " + Quoted(archive));
  std::size_t start = 0;
  for (std::size_t end; (end = names.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string name = names.substr(start, end - start);
    contents[name] = Capture("unzip -p " + Quoted(archive) + " " + Quoted(name));
  }
  return contents;
}

// Every name under the folder but the programs, with the bytes of the plain files; the archive
// too unless it is named, to be compared by its contents.
inline std::map<std::string, std::string> FilesBesideThePrograms(const TempFolder& root,
                                                                 const std::string& archive = "") {
  std::map<std::string, std::string> files = root.Snapshot();
  for (const char* program : {"PROG/orb", "PROG/orb.exe", "PROG/pkzip.exe"}) files.erase(program);
  if (!archive.empty()) files.erase(archive);
  return files;
}

// One scripted setup session: the screens at each step (characters and colours of the cells, as
// tmux keeps them) and the cursor.
struct Session {
  std::vector<std::string> screens;
  std::vector<std::pair<int, int>> cursors;
};

// The cells of a screen as tmux captured it with its colours (capture-pane -e): a row a line,
// each run of cells of one colour pair after "{foreground;background}". The capture names only
// what changes from cell to cell, so its text differs with the order a terminal was drawn in;
// these cells do not. Wine's console draws a black background as the terminal's default one,
// the Linux program names black: both are black here. Blanks on black at a row's end are
// dropped, as tmux drops those it never saw written. The time at which tmux saw the program end
// is no part of the screen.
inline std::string Cells(const std::string& styled) {
  std::string foreground = "39";
  std::string background = "40";
  std::string cells;
  std::string row;
  std::string row_colours;  // the colours of the row's last cell written
  std::size_t kept = 0;     // the row's length up to its last cell that is no blank on black
  const auto end_row = [&] {
    cells += row.substr(0, kept) + "\n";
    row.clear();
    row_colours.clear();
    kept = 0;
  };
  for (std::size_t i = 0; i < styled.size();) {
    if (styled[i] == '\x1B' && i + 1 < styled.size() && styled[i + 1] == '[') {
      const std::size_t end = styled.find('m', i);
      if (end == std::string::npos) break;
      std::string parameters = styled.substr(i + 2, end - i - 2);
      i = end + 1;
      std::size_t start = 0;
      while (start <= parameters.size()) {
        std::size_t next = parameters.find(';', start);
        if (next == std::string::npos) next = parameters.size();
        const std::string number = parameters.substr(start, next - start);
        const int value = number.empty() ? 0 : std::stoi(number);
        if (value == 0) {
          foreground = "39";
          background = "40";
        } else if ((value >= 30 && value <= 39) || (value >= 90 && value <= 97)) {
          foreground = number;
        } else if (value == 49) {
          background = "40";
        } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
          background = number;
        } else {
          foreground += "+" + number;  // an attribute the program never sets: shown, kept
        }
        start = next + 1;
      }
      continue;
    }
    if (styled[i] == '\n') {
      end_row();
      ++i;
      continue;
    }
    const std::string colours = "{" + foreground + ";" + background + "}";
    if (colours != row_colours) {
      row += colours;
      row_colours = colours;
    }
    row += styled[i];
    if (styled[i] != ' ' || background != "40") kept = row.size();
    ++i;
  }
  if (!row.empty()) end_row();
  static const std::regex kDeadPane("Pane is dead \\(status ([0-9]+), [^)]*\\)");
  return std::regex_replace(cells, kDeadPane, "Pane is dead (status $1)");
}

// The screen once it has held still for a moment after showing `text`, or what it shows when
// that does not come within the time.
inline std::string SettledScreen(TmuxSession& tmux, const std::string& text) {
  if (!tmux.WaitFor(text, std::chrono::seconds(20))) return Cells(tmux.Styled());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string screen = Cells(tmux.Styled());
  int still = 0;
  while (still < 4 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string now = Cells(tmux.Styled());
    still = now == screen ? still + 1 : 0;
    screen = now;
  }
  return screen;
}

// Waits until no row holds `text` (or the time is up).
inline void WaitUntilGone(TmuxSession& tmux, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const auto shown = [&] {
    for (const auto& row : tmux.Rows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  };
  while (shown() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The screen once it equals `expected`, or as it is when that does not come within the time.
inline std::string ScreenLike(TmuxSession& tmux, const std::string& expected) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string screen = Cells(tmux.Styled());
  while (screen != expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = Cells(tmux.Styled());
  }
  return screen;
}

// The form edited as an operator does: a field given, a missing folder made, an invalid type
// refused, then Esc saves and the options list follows. Each step waits for the screen that
// `expected` holds (the Linux session's), or for its text when there is none yet.
inline Session SetupSession(const std::string& command, const Session* expected) {
  TmuxSession tmux(command + "; exec sleep 600");
  Session session;
  const auto step = [&](const std::string& text) {
    const std::size_t index = session.screens.size();
    session.screens.push_back(expected == nullptr ? SettledScreen(tmux, text)
                                                  : ScreenLike(tmux, expected->screens[index]));
    session.cursors.push_back(tmux.Cursor());
  };
  step("Enter Full Path To Nodelist Files");
  tmux.Keys("d:\\nl", true);
  tmux.Keys("Enter");
  step("Enter Destination Path For Compressed Nodelist Files");
  tmux.Keys("d:\\arc", true);
  tmux.Keys("Enter");
  step("Invalid Destination Path! Create it? (Y/N)");
  tmux.Keys("y", true);
  tmux.Keys("Enter");
  step("Enter Name Of Nodelist Or NodeDiff");
  tmux.Keys("nodelist", true);
  tmux.Keys("Enter");
  step("Compression Type To Use (ZIP or ARC)");
  // The message of an invalid type stands for a while: the step is the edit that follows it.
  tmux.Keys("abc", true);
  tmux.Keys("Enter");
  tmux.WaitFor("!Invalid Compression Type! - Use (ZIP or ARC)", std::chrono::seconds(20));
  WaitUntilGone(tmux, "!Invalid Compression Type!");
  step("Compression Type To Use (ZIP or ARC)");
  tmux.Keys("zip", true);
  tmux.Keys("Escape");
  // The last screen is the one the program left at its end. The pane's shell then sleeps, so
  // that tmux writes nothing over it: whether tmux says "Pane is dead" once a program has ended
  // depends on which it sees first, the program's end or that of its terminal.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (tmux.ForegroundCommand() != "sleep" && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  step("Options May Be In Any Order On The Command Line");
  return session;
}

// A ZIP's bytes with the fields blanked in which each central record says the host it was made
// on: "version made by" and the external attributes (Unix with its modes on Linux, MS-DOS with
// its attributes on Windows). Bytes that are no ZIP are left as they are.
inline std::string ApartFromTheMakersHost(std::string zip) {
  const std::size_t tail = std::min(zip.size(), formats::kZipEndSearch);
  const auto end_at = formats::FindZipEndRecord(std::string_view(zip).substr(zip.size() - tail));
  if (!end_at) return zip;
  const formats::ZipEndRecord end =
      formats::ParseZipEndRecord(std::string_view(zip).substr(zip.size() - tail + *end_at));
  if (end.directory_offset > zip.size() || end.directory_size > zip.size() - end.directory_offset)
    return zip;
  const std::string_view directory =
      std::string_view(zip).substr(end.directory_offset, end.directory_size);
  std::size_t at = 0;
  while (const auto record = formats::ParseZipCentralRecord(directory, at)) {
    const std::size_t start = end.directory_offset + at;
    zip.replace(start + 4, 2, 2, '\0');   // version made by
    zip.replace(start + 38, 4, 4, '\0');  // external attributes
    at += record->length;
  }
  return zip;
}

// How the archives of two runs are compared: every byte (the same archiver on the same kind of
// host made both), or every byte but where the ZIP says its host (ApartFromTheMakersHost).
enum class ArchiveBytes { kEvery, kButTheMakersHost };

// The run of PlantNodelistRun in `other` left what it left in `linux_root`: the log, the hand-off
// batch, the settings and what the cleanups left, byte for byte, and an archive of the same
// contents and the same bytes, as `compared` says.
inline void ExpectTheSameRun(const TempFolder& other, const TempFolder& linux_root,
                             ArchiveBytes compared) {
  const std::string archive = "ARC/NODELIST.Z23";
  ASSERT_TRUE(std::filesystem::exists(linux_root.path() / archive));
  ASSERT_TRUE(std::filesystem::exists(other.path() / archive)) << "no archive from the other run";
  const auto archived = ArchiveContents(other.Host(archive));
  EXPECT_EQ(archived, ArchiveContents(linux_root.Host(archive)));
  EXPECT_EQ(archived.size(), 1u);
  EXPECT_EQ(Capture("unzip -tqq " + Quoted(other.Host(archive)) + " && echo OK"), "OK\n");
  const std::string bytes = ApartFromTheMakersHost(other.Read(archive));
  const std::string linux_bytes = ApartFromTheMakersHost(linux_root.Read(archive));
  EXPECT_TRUE(bytes == linux_bytes)
      << bytes.size() << " bytes against Linux's " << linux_bytes.size() << ", the first other at "
      << (std::mismatch(bytes.begin(), bytes.end(), linux_bytes.begin(), linux_bytes.end()).first -
          bytes.begin());
  const std::string apart = compared == ArchiveBytes::kEvery ? "" : archive;
  const auto files = FilesBesideThePrograms(other, apart);
  EXPECT_EQ(files, FilesBesideThePrograms(linux_root, apart));
  ASSERT_TRUE(files.contains("PROG/ORB.LOG"));
  EXPECT_NE(files.at("PROG/ORB.LOG").find("06:30:00 ZAPNL: Zapping D:\\NL\\NODELIST.116\r\n"),
            std::string::npos)
      << files.at("PROG/ORB.LOG");
  ASSERT_TRUE(files.contains("ZUZIROD.UDO"));
  EXPECT_NE(files.at("ZUZIROD.UDO").find("ORBMaint.BAT  NODELIST.123 NODELIST.Z23\r\n"),
            std::string::npos);
}

// The other program's session showed this build's screens and cursors, and both saved the same
// ORB.CFG in their folders.
inline void ExpectTheSameSession(const Session& other, const Session& on_linux,
                                 const TempFolder& other_root, const TempFolder& linux_root) {
  ASSERT_EQ(other.screens.size(), on_linux.screens.size());
  for (std::size_t index = 0; index < on_linux.screens.size(); ++index) {
    EXPECT_EQ(other.screens[index], on_linux.screens[index]) << "screen " << index;
    EXPECT_EQ(other.cursors[index], on_linux.cursors[index]) << "cursor " << index;
  }
  EXPECT_NE(on_linux.screens.back().find("Options May Be In Any Order"), std::string::npos);
  const std::string saved = linux_root.Read("PROG/ORB.CFG");
  EXPECT_TRUE(IsSettingsFile(saved)) << saved;
  EXPECT_EQ(other_root.Read("PROG/ORB.CFG"), saved);
  EXPECT_TRUE(std::filesystem::is_directory(other_root.path() / "ARC"));
}

}  // namespace orb::testing
