// The rules that pkzip.exe and pkpak.exe share: which words are options, the default
// extension, which files go into an existing archive, and DOS time stamps.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archivers/archiver_run.h"
#include "archivers/dos_stamp.h"

namespace orb::archivers {
namespace {

using Words = std::vector<std::string>;

// Leading words that begin with - or / are options, the first other word is the archive, and the
// rest are files even if they look like options, as -x does after A.ARC. A slash word with a dot,
// such as /x.y, is taken as a path, and so is one that names an existing file.
TEST(ArchiverWords, OptionsEndAtTheFirstWordThatIsNone) {
  // "/ex" names a file in the current folder in the last case.
  struct Case {
    Words words;
    Words options;
    // Empty when the options use up all the words, or when there are none.
    std::optional<std::string> archive;
    Words files;
    // The words that the lookup below reports as existing files; left out, none exist.
    std::set<std::string> existing = {};
  };
  const Case cases[] = {
      {{"-ex", "D:\\NLARC\\NODELIST.Z23", "D:\\NODELIST\\NODELIST.123"},
       {"-ex"},
       "D:\\NLARC\\NODELIST.Z23",
       {"D:\\NODELIST\\NODELIST.123"}},
      {{"-OC", "-A", "A.ARC", "-x", "-"}, {"-OC", "-A"}, "A.ARC", {"-x", "-"}},
      {{"/EX", "/home/fido/A.ZIP", "/srv/NODELIST.123"},
       {"/EX"},
       "/home/fido/A.ZIP",
       {"/srv/NODELIST.123"}},
      {{"/ex", "/ARCHIVE", "F"}, {"/ex", "/ARCHIVE"}, "F", {}},
      {{"/x.y", "F"}, {}, "/x.y", {"F"}},
      {{"-", "A", "F"}, {"-"}, "A", {"F"}},
      {{"-ex"}, {"-ex"}, std::nullopt, {}},
      {{}, {}, std::nullopt, {}},
      {{"/ex", "A", "F"}, {}, "/ex", {"A", "F"}, {"/ex"}},
  };
  for (const Case& c : cases) {
    // The lookup is passed in, so each case decides for itself which words name files.
    const ArchiverWords split = SplitArchiverWords(
        c.words, [&](const std::string& word) { return c.existing.count(word) > 0; });
    EXPECT_EQ(split.options, c.options) << testing::PrintToString(c.words);
    EXPECT_EQ(split.archive, c.archive) << testing::PrintToString(c.words);
    EXPECT_EQ(split.files, c.files) << testing::PrintToString(c.words);
  }
}

TEST(ArchiverWords, OptionLettersDropTheMarkAndIgnoreCase) {
  EXPECT_EQ(OptionLetters("-ex"), "EX");
  EXPECT_EQ(OptionLetters("/Mu"), "MU");
  // A bare mark counts as an option when the words are split, so it has to be accepted here too
  // and yields no letters.
  EXPECT_EQ(OptionLetters("-"), "");
}

// Only a dot in the last part of the path counts as an extension: dir.old/NODELIST still gets
// .ZIP. An extension already there is kept as typed, whatever it is and in its own case.
TEST(ArchiverWords, AnArchiveWithoutExtensionGetsTheFormats) {
  const struct {
    const char* given;
    const char* archive;
  } cases[] = {
      {"NODELIST", "NODELIST.ZIP"},
      {"D:\\NLARC\\NODELIST", "D:\\NLARC\\NODELIST.ZIP"},
      {"D:NODELIST", "D:NODELIST.ZIP"},
      {"dir.old/NODELIST", "dir.old/NODELIST.ZIP"},
      {"NODELIST.Z23", "NODELIST.Z23"},
      {"D:\\NLARC.OLD\\NODELIST.Z23", "D:\\NLARC.OLD\\NODELIST.Z23"},
      {"archive.zip", "archive.zip"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithDefaultExtension(c.given, ".ZIP"), c.archive);
}

// Adding stores the file whatever the stamps say. Updating stores a file that is new to the
// archive or newer than its entry, and freshening only one that is newer than an entry already
// there. Equal stamps count as not newer.
TEST(ArchiverRules, EachModeStoresTheFilesItNames) {
  const DosStamp older = PackDosStamp(2026, 5, 3, 10, 0, 0);
  // Two seconds is the smallest step a DOS stamp can show; one second later would pack to the same
  // stamp as the older file.
  const DosStamp newer = PackDosStamp(2026, 5, 3, 10, 0, 2);
  const struct {
    AddMode mode;
    // The stamp of the entry already in the archive, or nothing if it has none for this file.
    std::optional<DosStamp> entry;
    DosStamp file;
    bool stored;
  } cases[] = {
      {AddMode::kAdd, std::nullopt, older, true}, {AddMode::kAdd, newer, older, true},
      {AddMode::kAdd, older, older, true},        {AddMode::kUpdate, std::nullopt, older, true},
      {AddMode::kUpdate, older, newer, true},     {AddMode::kUpdate, older, older, false},
      {AddMode::kUpdate, newer, older, false},    {AddMode::kFreshen, std::nullopt, newer, false},
      {AddMode::kFreshen, older, newer, true},    {AddMode::kFreshen, newer, newer, false},
      {AddMode::kFreshen, newer, older, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShouldStore(c.mode, c.entry, c.file), c.stored)
        << "mode " << static_cast<int>(c.mode) << ", entry " << (c.entry ? c.entry->Ordinal() : 0)
        << ", file " << c.file.Ordinal();
  }
}

// The saving is taken from the original size and rounded to the nearest percent: 3 bytes down to 2
// save 33.3, shown as 33.
TEST(ArchiverRules, StowageIsTheMethodAndTheSavingInWholePercent) {
  EXPECT_EQ(Stowage("deflated", 1000, 300), "deflated 70%");
  EXPECT_EQ(Stowage("deflated", 3, 2), "deflated 33%");
  EXPECT_EQ(Stowage("packed", 200, 199), "packed 1%");  // half a percent goes up
  // An empty file has no size to divide by and shows 0%.
  EXPECT_EQ(Stowage("stored", 0, 0), "stored 0%");
  // Data that grew shows no saving instead of a negative one.
  EXPECT_EQ(Stowage("stored", 10, 12), "stored 0%");
}

// The date holds the years since 1980 times 512, the month times 32 and the day: 46, 12 and 22
// give 0x5D96. The time holds the hour times 2048, the minute times 32 and half the seconds: 22,
// 33 and 15 give 0xB42F. Seven bits of year reach from 1980 to 2107, and times outside are moved
// to the nearer end.
TEST(DosStamp, PacksLocalTimesAsDosDoes) {
  const struct {
    int year, month, day, hour, minute, second;
    std::uint16_t date, time;
  } cases[] = {
      {1980, 1, 1, 0, 0, 0, 0x0021, 0x0000},
      {2026, 12, 22, 22, 33, 31, 0x5D96, 0xB42F},  // odd seconds go down
      {2026, 12, 22, 22, 33, 30, 0x5D96, 0xB42F},
      {2107, 12, 31, 23, 59, 58, 0xFF9F, 0xBF7D},
      {1979, 12, 31, 23, 59, 59, 0x0021, 0x0000},  // before DOS time: its first moment
      {2108, 1, 1, 0, 0, 0, 0xFF9F, 0xBF7D},       // after it: its last
  };
  for (const auto& c : cases) {
    const DosStamp stamp = PackDosStamp(c.year, c.month, c.day, c.hour, c.minute, c.second);
    // The extra parentheses keep the macro from splitting the braced stamp at its comma.
    EXPECT_EQ(stamp, (DosStamp{.date = c.date, .time = c.time}))
        << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
        << c.second << " gave " << std::hex << stamp.date << " " << stamp.time;
  }
  // The date has to outweigh the time in the ordinal, or midnight, whose time is 0, would sort
  // before the evening that precedes it.
  EXPECT_LT(PackDosStamp(2026, 12, 22, 23, 59, 58).Ordinal(),
            PackDosStamp(2026, 12, 23, 0, 0, 0).Ordinal());
}

}  // namespace
}  // namespace orb::archivers
