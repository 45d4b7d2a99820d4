// pkzip and pkpak, as built beside orb (and as pkzip.exe and pkpak.exe from the same sources),
// run whole on command lines as ORB writes them; their archives are checked with Info-ZIP's
// unzip and with arc.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "archive_listings.h"
#include "archivers/arc_format.h"
#include "archivers/arc_lzw.h"
#include "archivers/arc_runs.h"
#include "archivers/byte_source.h"
#include "archivers/dos_stamp.h"
#include "archivers/zip_format.h"
#include "formats/crc.h"
#include "made_archives.h"
#include "spawned.h"
#include "temp_folder.h"

namespace orb {
namespace {

using testing::NodelistText;
using testing::ShellQuoted;
using testing::TempFolder;
using testing::Words;
using Names = std::vector<std::string>;
using namespace std::chrono_literals;

std::string Program(const std::string& tool) {
  return std::string(ORB_BUILD_DIR) + "/" + tool;
}

struct Ran {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Runs the command line in the folder, its standard error kept apart.
Ran RunIn(const TempFolder& folder, const std::string& command) {
  const testing::CommandResult result =
      testing::RunCommand("cd " + ShellQuoted(folder.Host()) + " && " + command + " 2>.stderr");
  Ran ran{result.exit_code, result.output, folder.Read(".stderr")};
  std::filesystem::remove(folder.path() / ".stderr");
  return ran;
}

// Runs the tool in the folder; `arguments` are passed to the shell as written.
Ran RunTool(const TempFolder& folder, const std::string& tool, const std::string& arguments) {
  return RunIn(folder, ShellQuoted(Program(tool)) + " " + arguments);
}

// What a command writes to its standard output, run in the folder.
std::string Output(const TempFolder& folder, const std::string& command) {
  return testing::RunCommand("cd " + ShellQuoted(folder.Host()) + " && " + command + " 2>&1")
      .output;
}

std::string Noise(std::size_t size, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Bytes of four values in no order: what Huffman codes in two bits each and LZW finds little in.
std::string Skewed(std::size_t size) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = "acgt"[random() % 4];
  return bytes;
}

// Everything in the folder but the files given: a temporary file left behind shows here.
Names Leftovers(const TempFolder& folder, const Names& expected) {
  Names left;
  for (const auto& [name, bytes] : folder.Snapshot()) {
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
  }
  return left;
}

// An hour after the file's own time, not the clock's: the clock may be set apart from the disk's.
void MakeLater(const TempFolder& folder, const std::string& name) {
  const std::filesystem::path file = folder.path() / name;
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + 1h);
}

Names ZipNames(const TempFolder& folder, const std::string& archive) {
  return Words(Output(folder, "unzip -Z1 " + ShellQuoted(archive)));
}

std::string ZipEntry(const TempFolder& folder, const std::string& archive,
                     const std::string& name) {
  return testing::RunCommand("cd " + ShellQuoted(folder.Host()) + " && unzip -p " +
                             ShellQuoted(archive) + " " + ShellQuoted(name) + " 2>/dev/null")
      .output;
}

bool ZipTestsClean(const TempFolder& folder, const std::string& archive) {
  const std::string report = Output(folder, "unzip -t " + ShellQuoted(archive));
  EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
  return report.find("No errors detected") != std::string::npos;
}

// The method column of `unzip -v` for the entry ("Defl:X", "Stored").
std::string ZipMethod(const TempFolder& folder, const std::string& archive,
                      const std::string& name) {
  const Names fields =
      testing::UnzipVerboseEntry(Output(folder, "unzip -v " + ShellQuoted(archive)), name);
  return fields.empty() ? "no entry " + name : fields[1];
}

// Names from `arc l`, in archive order.
Names ArcNames(const TempFolder& folder, const std::string& archive) {
  return testing::ArcListedNames(Output(folder, "arc l " + ShellQuoted(archive)));
}

// The "Stowage" column of `arc v` for the entry ("Packed", "--" for stored).
std::string ArcMethod(const TempFolder& folder, const std::string& archive,
                      const std::string& name) {
  std::istringstream lines(Output(folder, "arc v " + ShellQuoted(archive)));
  for (std::string line; std::getline(lines, line);) {
    const Names fields = Words(line);
    if (fields.size() >= 3 && fields[0] == name) return fields[2];
  }
  return "no entry " + name;
}

// The entry's bytes as `arc x` extracts them.
std::string ArcEntry(const TempFolder& folder, const std::string& archive,
                     const std::string& name) {
  TempFolder out;
  Output(out, "arc x " + ShellQuoted((folder.path() / archive).string()) + " " + ShellQuoted(name));
  return out.Read(name);
}

bool ArcTestsClean(const TempFolder& folder, const std::string& archive) {
  const std::string report = Output(folder, "arc t " + ShellQuoted(archive));
  EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
  return report.find("No errors detected") != std::string::npos;
}

// A nodelist of about 3 MB, an empty file and one of long runs, under 8.3 names in the folders
// ORB is given; the archive folder is NLARC.
struct Site {
  Site() {
    folder.Put("NODELIST/NODELIST.123", nodelist);
    folder.Put("NODELIST/EMPTY.TXT", "");
    folder.Put("NODELIST/RUNS.BIN", runs);
    folder.PutDirectory("NLARC");
  }
  TempFolder folder;
  std::string nodelist = NodelistText(123, 55000);
  std::string runs = std::string(3000, ' ') + "\x90\x90\x90" + std::string(500, '=');
  std::string skewed = Skewed(3000);
};

TEST(Pkzip, MakesArchivesThatUnzipTests) {
  ASSERT_GT(Site().nodelist.size(), 3'000'000U);
  const struct {
    const char* options;
    const char* method;  // of the nodelist, as unzip -v shows it
  } cases[] = {
      {"", "Defl:N"},    {"-ex", "Defl:X"}, {"/EX", "Defl:X"}, {"-en", "Defl:N"},
      {"-ef", "Defl:F"}, {"-ES", "Defl:S"}, {"-e0", "Stored"}, {"-ex -e0 -en", "Defl:N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("options '") + c.options + "'");
    Site site;
    const Ran ran = RunTool(site.folder, "pkzip",
                            std::string(c.options) +
                                " NLARC/NODELIST.Z23 NODELIST/NODELIST.123 "
                                "NODELIST/EMPTY.TXT NODELIST/RUNS.BIN");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("  adding: NODELIST.123 ("), std::string::npos) << ran.out;
    const std::string archive = "NLARC/NODELIST.Z23";
    ASSERT_TRUE(ZipTestsClean(site.folder, archive));
    EXPECT_EQ(ZipNames(site.folder, archive), (Names{"NODELIST.123", "EMPTY.TXT", "RUNS.BIN"}));
    EXPECT_TRUE(ZipEntry(site.folder, archive, "NODELIST.123") == site.nodelist)
        << "the entry differs";
    EXPECT_TRUE(ZipEntry(site.folder, archive, "RUNS.BIN") == site.runs) << "the entry differs";
    EXPECT_EQ(ZipMethod(site.folder, archive, "NODELIST.123"), c.method);
    EXPECT_EQ(ZipMethod(site.folder, archive, "EMPTY.TXT"), "Stored");
    EXPECT_EQ(Leftovers(site.folder, {"NLARC", archive, "NODELIST", "NODELIST/NODELIST.123",
                                      "NODELIST/EMPTY.TXT", "NODELIST/RUNS.BIN"}),
              Names{});
  }
}

TEST(Pkzip, TheArchiveKeepsTheFilesDateAndTime) {
  TempFolder folder;
  folder.Put("NODELIST.123", "nodes");
  // 13:45:30 local time on 3 May 2026, as `touch` reads it.
  Output(folder, "touch -d '2026-05-03 13:45:31' NODELIST.123");
  ASSERT_EQ(RunTool(folder, "pkzip", "A.ZIP NODELIST.123").status, 0);
  EXPECT_NE(Output(folder, "unzip -l A.ZIP").find("2026-05-03 13:45   NODELIST.123"),
            std::string::npos)
      << Output(folder, "unzip -l A.ZIP");
  EXPECT_NE(Output(folder, "unzip -Z -T A.ZIP").find("20260503.134530"), std::string::npos)
      << Output(folder, "unzip -Z -T A.ZIP");
}

// An archive with an older NODELIST.123 and OTHER.TXT; then NODELIST.123 changes and is newer,
// and NODELIST.124 is new.
struct UpdateCase {
  const char* options;
  Names names;    // in the archive afterwards
  bool replaced;  // NODELIST.123 is the new one
  Names removed;  // moved into the archive
};

const UpdateCase kUpdateCases[] = {
    {"", {"NODELIST.123", "OTHER.TXT", "NODELIST.124"}, true, {}},
    {"-a", {"NODELIST.123", "OTHER.TXT", "NODELIST.124"}, true, {}},
    {"-U", {"NODELIST.123", "OTHER.TXT", "NODELIST.124"}, true, {}},
    {"-f", {"NODELIST.123", "OTHER.TXT"}, true, {}},
    {"-m", {"NODELIST.123", "OTHER.TXT", "NODELIST.124"}, true, {"NODELIST.123", "NODELIST.124"}},
};

// NODELIST.123 as it is when the update runs.
std::string Changed() {
  return NodelistText(323, 100);
}

// The archive `tool` makes of NODELIST.123 and OTHER.TXT; then NODELIST.123 changes (its time
// later than the archived one) and NODELIST.124 comes. False when the first archive is not made.
bool PlantUpdate(TempFolder& folder, const std::string& tool) {
  folder.Put("NODELIST.123", NodelistText(123, 100));
  folder.Put("OTHER.TXT", "kept as it was");
  if (RunTool(folder, tool, "NODELIST NODELIST.123 OTHER.TXT").status != 0) return false;
  folder.Put("NODELIST.123", Changed());
  MakeLater(folder, "NODELIST.123");
  folder.Put("NODELIST.124", NodelistText(124, 100));
  return true;
}

// The lists the case moves into the archive are gone; the others stay.
void ExpectMoved(const TempFolder& folder, const UpdateCase& c) {
  for (const char* file : {"NODELIST.123", "NODELIST.124"}) {
    const bool removed = std::find(c.removed.begin(), c.removed.end(), file) != c.removed.end();
    EXPECT_EQ(std::filesystem::exists(folder.path() / file), !removed) << file;
  }
}

TEST(Pkzip, UpdatesAnExistingArchive) {
  std::vector<UpdateCase> cases(std::begin(kUpdateCases), std::end(kUpdateCases));
  cases.push_back({"-mf", {"NODELIST.123", "OTHER.TXT"}, true, {"NODELIST.123"}});
  cases.push_back({"/MU",
                   {"NODELIST.123", "OTHER.TXT", "NODELIST.124"},
                   true,
                   {"NODELIST.123", "NODELIST.124"}});
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(std::string("options '") + c.options + "'");
    TempFolder folder;
    ASSERT_TRUE(PlantUpdate(folder, "pkzip"));
    const Ran ran =
        RunTool(folder, "pkzip", std::string(c.options) + " NODELIST NODELIST.123 NODELIST.124");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("updating: NODELIST.123"), std::string::npos) << ran.out;
    ASSERT_TRUE(ZipTestsClean(folder, "NODELIST.ZIP"));
    EXPECT_EQ(ZipNames(folder, "NODELIST.ZIP"), c.names);
    EXPECT_EQ(ZipEntry(folder, "NODELIST.ZIP", "NODELIST.123"), Changed());
    EXPECT_EQ(ZipEntry(folder, "NODELIST.ZIP", "OTHER.TXT"), "kept as it was");
    ExpectMoved(folder, c);
  }
}

TEST(Pkzip, AnArchiveWithNothingNewerStaysAsItWas) {
  TempFolder folder;
  folder.Put("NODELIST.123", NodelistText(123, 100));
  ASSERT_EQ(RunTool(folder, "pkzip", "A.ZIP NODELIST.123").status, 0);
  const std::string before = folder.Read("A.ZIP");
  for (const char* options : {"-u", "-f", "-mu"}) {
    SCOPED_TRACE(options);
    const Ran ran = RunTool(folder, "pkzip", std::string(options) + " A.ZIP NODELIST.123");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out + ran.err, "");
    EXPECT_EQ(folder.Read("A.ZIP"), before);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "NODELIST.123")) << "not moved";
  }
}

TEST(Pkzip, NamesAreMatchedWhateverTheirCaseAndByDosWildcards) {
  TempFolder folder;
  folder.Put("NODELIST.123", "old");
  ASSERT_EQ(RunTool(folder, "pkzip", "A.ZIP NODELIST.123").status, 0);
  std::filesystem::remove(folder.path() / "NODELIST.123");
  folder.Put("sub/nodelist.123", "new");
  MakeLater(folder, "sub/nodelist.123");
  folder.Put("sub/NODELIST.124", "day 124");
  folder.Put("sub/NODELIST.1234", "not an 8.3 name");
  folder.Put("sub/NODELIST.Z23", "not a nodelist");
  const Ran ran = RunTool(folder, "pkzip",
                          "-u A.ZIP 'sub/NODELIST.1?"
                          "?'");
  EXPECT_EQ(ran.status, 0) << ran.err;
  // The matches go in byte order of their names; an updated entry keeps its place.
  EXPECT_EQ(ran.out, "  adding: NODELIST.124 (stored 0%)\nupdating: nodelist.123 (stored 0%)\n");
  EXPECT_EQ(ZipNames(folder, "A.ZIP"), (Names{"nodelist.123", "NODELIST.124"}));
  EXPECT_EQ(ZipEntry(folder, "A.ZIP", "nodelist.123"), "new");
}

TEST(Pkzip, KeepsTheEntriesOfAnArchiveThatZipMade) {
  TempFolder folder;
  folder.Put("OLD.TXT", NodelistText(1, 50));
  // A streamed entry has its sizes after its data; zip adds extra fields of its own to both.
  Output(folder, "zip -q -X- OLD.ZIP OLD.TXT && printf 'streamed' | zip -q OLD.ZIP -");
  ASSERT_EQ(ZipNames(folder, "OLD.ZIP"), (Names{"OLD.TXT", "-"}));
  folder.Put("NODELIST.123", NodelistText(123, 50));
  const Ran ran = RunTool(folder, "pkzip", "-ex OLD.ZIP NODELIST.123");
  EXPECT_EQ(ran.status, 0) << ran.err;
  ASSERT_TRUE(ZipTestsClean(folder, "OLD.ZIP"));
  EXPECT_EQ(ZipNames(folder, "OLD.ZIP"), (Names{"OLD.TXT", "-", "NODELIST.123"}));
  EXPECT_EQ(ZipEntry(folder, "OLD.ZIP", "OLD.TXT"), NodelistText(1, 50));
  EXPECT_EQ(ZipEntry(folder, "OLD.ZIP", "-"), "streamed");
  EXPECT_EQ(ZipEntry(folder, "OLD.ZIP", "NODELIST.123"), NodelistText(123, 50));
}

// The bytes of each entry of a ZIP as they stand in it: local header, data and descriptor,
// then the central record but for the offset it names; and the archive's comment last.
std::map<std::string, std::string> ZipEntryBytes(const std::string& archive) {
  archivers::StringSource source(archive);
  std::string error;
  const std::optional<archivers::ZipDirectory> read = archivers::ReadZipDirectory(source, error);
  EXPECT_TRUE(read) << error;
  std::map<std::string, std::string> bytes;
  if (!read) return bytes;
  for (const archivers::ZipEntry& entry : read->entries) {
    const archivers::ZipPlace& place = *entry.kept;
    std::string central =
        archive.substr(static_cast<std::size_t>(place.central_at), place.central_length);
    central.replace(42, 4, "....");
    bytes[entry.name] = archive.substr(static_cast<std::size_t>(place.local_at),
                                       static_cast<std::size_t>(place.local_end - place.local_at)) +
                        central;
  }
  bytes[""] = read->comment;
  return bytes;
}

// Archives that other programs made, with what this writer never makes itself: encryption
// (zip's and 7-Zip's AES, whose extra field says how), extra fields of times and owners, entry
// and archive comments, data descriptors. Adding a file keeps every old entry's bytes and the
// comment as they were, and the archive still tests clean with the program that made it.
TEST(Pkzip, KeepsArchivesThatOtherProgramsMadeAsTheyWere) {
  const struct {
    const char* maker;
    const char* make;  // makes OLD.ZIP of A.TXT and B.TXT
    const char* test;  // tests OLD.ZIP, the password given
  } cases[] = {
      {"zip",
       "zip -q -P secret OLD.ZIP A.TXT && zip -q OLD.ZIP B.TXT"
       " && printf 'a comment\\n' | zip -q -c OLD.ZIP B.TXT"
       " && printf 'the archive comment\\n' | zip -q -z OLD.ZIP",
       "unzip -P secret -t OLD.ZIP"},
      {"7z", "7z a -bd -tzip -psecret -mem=AES256 OLD.ZIP A.TXT B.TXT >/dev/null",
       "7z t -psecret OLD.ZIP"},
      // Written to a pipe, so that each entry's sizes and CRC follow its data.
      {"python3",
       "python3 -c \"import sys, zipfile\n"
       "with zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED) as z:\n"
       "  z.write('A.TXT'); z.write('B.TXT', compress_type=zipfile.ZIP_STORED)\" | cat >OLD.ZIP",
       "unzip -t OLD.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maker);
    if (testing::RunCommand(std::string("command -v ") + c.maker + " >/dev/null").exit_code != 0) {
      std::cout << "skipped: " << c.maker << " is not installed\n";
      continue;
    }
    TempFolder folder;
    folder.Put("A.TXT", NodelistText(1, 300));
    folder.Put("B.TXT", "a short file");
    const Ran made = RunIn(folder, c.make);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::string before = folder.Read("OLD.ZIP");
    folder.Put("NODELIST.123", NodelistText(123, 50));
    const Ran ran = RunTool(folder, "pkzip", "OLD.ZIP NODELIST.123");
    EXPECT_EQ(ran.status, 0) << ran.err;
    const std::string after = folder.Read("OLD.ZIP");
    std::map<std::string, std::string> kept = ZipEntryBytes(after);
    EXPECT_EQ(kept.erase("NODELIST.123"), 1u);
    EXPECT_TRUE(kept == ZipEntryBytes(before)) << "an old entry or the comment changed";
    const std::string tested = Output(folder, c.test);
    EXPECT_TRUE(tested.find("No errors detected") != std::string::npos ||
                tested.find("Everything is Ok") != std::string::npos)
        << tested;
    EXPECT_EQ(ZipEntry(folder, "OLD.ZIP", "NODELIST.123"), NodelistText(123, 50));
  }
}

// Each file goes in by the method that makes it smallest: the nodelist crunched, or squashed when
// -OC does not ask for crunching; long runs crunched (their packed runs are few); bytes of a few
// values in no order squeezed; an empty file stored.
TEST(Pkpak, MakesArchivesThatArcTests) {
  const struct {
    const char* options;
    const char* nodelist_method;
  } cases[] = {
      {"-OC -A", "Crunched"}, {"", "Squashed"}, {"/oc /a", "Crunched"}, {"-a", "Squashed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("options '") + c.options + "'");
    Site site;
    site.folder.Put("NODELIST/SKEWED.BIN", site.skewed);
    const Ran ran = RunTool(site.folder, "pkpak",
                            std::string(c.options) +
                                " NLARC/NODELIST.A23 NODELIST/NODELIST.123 "
                                "NODELIST/EMPTY.TXT NODELIST/RUNS.BIN NODELIST/SKEWED.BIN");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    const std::string archive = "NLARC/NODELIST.A23";
    ASSERT_TRUE(ArcTestsClean(site.folder, archive));
    // In name order, as ARC keeps them.
    EXPECT_EQ(ArcNames(site.folder, archive),
              (Names{"EMPTY.TXT", "NODELIST.123", "RUNS.BIN", "SKEWED.BIN"}));
    EXPECT_TRUE(ArcEntry(site.folder, archive, "NODELIST.123") == site.nodelist)
        << "the entry differs";
    EXPECT_TRUE(ArcEntry(site.folder, archive, "RUNS.BIN") == site.runs) << "the entry differs";
    EXPECT_TRUE(ArcEntry(site.folder, archive, "SKEWED.BIN") == site.skewed) << "the entry differs";
    EXPECT_EQ(ArcEntry(site.folder, archive, "EMPTY.TXT"), "");
    EXPECT_EQ(ArcMethod(site.folder, archive, "NODELIST.123"), c.nodelist_method);
    EXPECT_EQ(ArcMethod(site.folder, archive, "RUNS.BIN"), "Crunched");
    EXPECT_EQ(ArcMethod(site.folder, archive, "SKEWED.BIN"), "Squeezed");
    EXPECT_EQ(ArcMethod(site.folder, archive, "EMPTY.TXT"), "--");
    EXPECT_EQ(
        Leftovers(site.folder, {"NLARC", archive, "NODELIST", "NODELIST/NODELIST.123",
                                "NODELIST/EMPTY.TXT", "NODELIST/RUNS.BIN", "NODELIST/SKEWED.BIN"}),
        Names{});
  }
}

// Where to clear a full table decides most of the size: on the small list where arc's own rule
// did best, crunching stays 2.5 % below arc a's and squashing below arc aq's, and arc gives the
// list back from both.
TEST(Pkpak, CodesASmallNodelistSmallerThanArc) {
  TempFolder folder;
  const Ran made =
      RunIn(folder, "sh " + ShellQuoted(std::string(ORB_SOURCE_DIR) + "/scripts/make-nodelist") +
                        " 2026 123 3150 >NODELIST.123");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string list = folder.Read("NODELIST.123");
  const struct {
    const char* options;
    const char* ours;
    const char* arc_command;
    const char* arcs;
    double at_most;
  } cases[] = {{"-OC -A", "CRUNCHED.ARC", "a", "ARC_A.ARC", 0.975},
               {"", "SQUASHED.ARC", "aq", "ARC_AQ.ARC", 0.985}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ours);
    ASSERT_EQ(
        RunTool(folder, "pkpak", std::string(c.options) + " " + c.ours + " NODELIST.123").status,
        0);
    ASSERT_EQ(RunIn(folder,
                    std::string("arc ") + c.arc_command + " " + c.arcs + " NODELIST.123 >/dev/null")
                  .status,
              0);
    EXPECT_LE(static_cast<double>(folder.Read(c.ours).size()),
              c.at_most * static_cast<double>(folder.Read(c.arcs).size()));
    ASSERT_TRUE(ArcTestsClean(folder, c.ours));
    EXPECT_TRUE(ArcEntry(folder, c.ours, "NODELIST.123") == list) << "the entry differs";
  }
}

TEST(Pkpak, UpdatesAnExistingArchiveInNameOrder) {
  for (const UpdateCase& c : kUpdateCases) {
    SCOPED_TRACE(std::string("options '") + c.options + "'");
    TempFolder folder;
    ASSERT_TRUE(PlantUpdate(folder, "pkpak"));
    const Ran ran =
        RunTool(folder, "pkpak", std::string(c.options) + " NODELIST NODELIST.123 NODELIST.124");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    ASSERT_TRUE(ArcTestsClean(folder, "NODELIST.ARC"));
    Names sorted = c.names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ArcNames(folder, "NODELIST.ARC"), sorted);
    EXPECT_EQ(ArcEntry(folder, "NODELIST.ARC", "NODELIST.123"), Changed());
    EXPECT_EQ(ArcEntry(folder, "NODELIST.ARC", "OTHER.TXT"), "kept as it was");
    ExpectMoved(folder, c);
  }
}

TEST(Pkpak, KeepsTheCrunchedEntriesOfAnArchiveThatArcMade) {
  TempFolder folder;
  folder.Put("AAA.TXT", NodelistText(1, 200));
  folder.Put("ZZZ.TXT", NodelistText(2, 200));
  Output(folder, "arc a OLD.ARC AAA.TXT ZZZ.TXT");
  ASSERT_EQ(ArcMethod(folder, "OLD.ARC", "AAA.TXT"), "Crunched");
  folder.Put("MMM.TXT", std::string(1000, 'm'));
  const Ran ran = RunTool(folder, "pkpak", "-u OLD.ARC MMM.TXT AAA.TXT");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "  adding: MMM.TXT (crunched 99%)\n");  // AAA.TXT is as old as its entry
  ASSERT_TRUE(ArcTestsClean(folder, "OLD.ARC"));
  EXPECT_EQ(ArcNames(folder, "OLD.ARC"), (Names{"AAA.TXT", "MMM.TXT", "ZZZ.TXT"}));
  EXPECT_EQ(ArcMethod(folder, "OLD.ARC", "AAA.TXT"), "Crunched");
  EXPECT_EQ(ArcEntry(folder, "OLD.ARC", "ZZZ.TXT"), NodelistText(2, 200));
  EXPECT_EQ(ArcEntry(folder, "OLD.ARC", "MMM.TXT"), std::string(1000, 'm'));
}

TEST(Pkpak, ANameTooLongForAnEntryIsSkipped) {
  TempFolder folder;
  folder.Put("NODELIST.12345678", "long");
  folder.Put("NODELIST.123", "nodes");
  Ran ran = RunTool(folder, "pkpak", "-OC -A A.ARC NODELIST.12345678");
  EXPECT_EQ(ran.status, 12);
  EXPECT_EQ(ran.err,
            "pkpak: NODELIST.12345678 is longer than the 12 characters an entry holds; "
            "skipped\npkpak: nothing to do\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "A.ARC"));
  ran = RunTool(folder, "pkpak", "-OC -A A.ARC NODELIST.12345678 NODELIST.123");
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ArcNames(folder, "A.ARC"), Names{"NODELIST.123"});
}

// An archive that holds NODELIST.123 twice, OTHER.TXT between: a file stored under that name
// becomes its one entry, at the first one's place, and OTHER.TXT stays as it was. -u and -f
// replace when the file is newer than either entry; newer than neither, the archive stays.
TEST(Archivers, ANameTwiceInTheArchiveIsStoredOnce) {
  const archivers::DosStamp older = archivers::PackDosStamp(1990, 1, 2, 3, 4, 6);
  const archivers::DosStamp newer = archivers::PackDosStamp(2100, 1, 2, 3, 4, 6);
  const struct {
    const char* options;
    archivers::DosStamp first, second;
    bool replaced;
  } cases[] = {
      {"", newer, newer, true},    {"-a", newer, newer, true}, {"-u", newer, older, true},
      {"-f", older, newer, true},  {"-m", older, older, true}, {"-u", newer, newer, false},
      {"-f", newer, newer, false},
  };
  for (const bool zip : {true, false}) {
    const std::string tool = zip ? "pkzip" : "pkpak";
    const std::string archive = zip ? "A.ZIP" : "A.ARC";
    for (const auto& c : cases) {
      SCOPED_TRACE(tool + " '" + c.options + "'");
      TempFolder folder;
      const std::string planted =
          testing::ArchiveHoldingFiles(zip, {{"NODELIST.123", "first copy", c.first},
                                             {"OTHER.TXT", "kept as it was"},
                                             {"nodelist.123", "second copy", c.second}});
      folder.Put(archive, planted);
      folder.Put("NODELIST.123", "the list now");
      const Ran ran =
          RunTool(folder, tool, std::string(c.options) + " " + archive + " NODELIST.123");
      EXPECT_EQ(ran.status, 0) << ran.err;
      EXPECT_EQ(ran.err, "");
      if (!c.replaced) {
        EXPECT_EQ(ran.out, "");
        EXPECT_TRUE(folder.Read(archive) == planted) << "the archive changed";
        continue;
      }
      EXPECT_EQ(ran.out.rfind("updating: NODELIST.123 (", 0), 0u) << ran.out;
      const Names names{"NODELIST.123", "OTHER.TXT"};
      if (zip) {
        ASSERT_TRUE(ZipTestsClean(folder, archive));
        EXPECT_EQ(ZipNames(folder, archive), names);
        EXPECT_EQ(ZipEntry(folder, archive, "NODELIST.123"), "the list now");
        EXPECT_EQ(ZipEntry(folder, archive, "OTHER.TXT"), "kept as it was");
      } else {
        ASSERT_TRUE(ArcTestsClean(folder, archive));
        EXPECT_EQ(ArcNames(folder, archive), names);
        EXPECT_EQ(ArcEntry(folder, archive, "NODELIST.123"), "the list now");
        EXPECT_EQ(ArcEntry(folder, archive, "OTHER.TXT"), "kept as it was");
      }
      EXPECT_EQ(std::filesystem::exists(folder.path() / "NODELIST.123"),
                std::string(c.options) != "-m");
    }
  }
}

// Each case starts from a good archive of NODELIST.123 under the name.
TEST(Archivers, WhatCannotBeDoneLeavesTheArchiveAsItWas) {
  struct Case {
    const char* tool;
    const char* arguments;
    int status;
    const char* report;
    std::string archive_bytes = "";  // put in place of the good archive, when given
    bool read_only = false;
    bool flip_a_bit = false;  // in the last byte of the entry's data
  };
  const Case cases[] = {
      {"pkzip", "A.ZIP NODELIST.124", 1, "pkzip: A.ZIP is read-only\n", "", true},
      {"pkpak", "A.ARC NODELIST.124", 1, "pkpak: A.ARC is read-only\n", "", true},
      {"pkzip", "A.ZIP NODELIST.124", 3,
       "pkzip: A.ZIP is no ZIP archive (no end of central directory); left as it is\n",
       "\x1A\x02 not a zip archive at all"},
      {"pkpak", "A.ARC NODELIST.124", 3, "pkpak: A.ARC is no ARC archive; left as it is\n",
       "PK\x03\x04 not an arc archive"},
      {"pkzip", "A.ZIP NODELIST.124", 3,
       "pkzip: A.ZIP has a damaged entry NODELIST.123; left as it is\n", "", false, true},
      {"pkpak", "A.ARC NODELIST.124", 3,
       "pkpak: A.ARC is damaged or encrypted: NODELIST.123 does not unpack to its size and CRC; "
       "left as it is\n",
       "", false, true},
      {"pkzip", "A.ZIP MISSING.124", 12,
       "pkzip: MISSING.124 not found; skipped\npkzip: nothing to do\n"},
      {"pkpak", "A.ARC 'MISSING.*'", 12,
       "pkpak: no file matches MISSING.*\npkpak: nothing to do\n"},
      {"pkzip", "A.ZIP", 2,
       "usage: pkzip [-a|-u|-f|-m|-mu|-mf] [-ex|-en|-ef|-es|-e0] archive file...\n"},
      {"pkpak", "-OC -A", 2, "usage: pkpak [-oc] [-a|-u|-f|-m] archive file...\n"},
      {"pkzip", "-xyz A.ZIP MISSING.124", 12,
       "pkzip: option -xyz has no counterpart here; skipped\npkzip: MISSING.124 not found; "
       "skipped\npkzip: nothing to do\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    TempFolder folder;
    folder.Put("NODELIST.123", NodelistText(123, 200));
    folder.Put("NODELIST.124", "day 124");
    const std::string archive = c.tool == std::string("pkzip") ? "A.ZIP" : "A.ARC";
    ASSERT_EQ(RunTool(folder, c.tool, archive + " NODELIST.123").status, 0);
    if (!c.archive_bytes.empty()) folder.Put(archive, c.archive_bytes);
    if (c.read_only) folder.MakeReadOnly(archive);
    if (c.flip_a_bit) {
      std::string bytes = folder.Read(archive);
      const std::size_t end =
          bytes.rfind(c.tool == std::string("pkzip") ? "PK\x01\x02" : std::string("\x1A\0", 2));
      ASSERT_NE(end, std::string::npos);
      bytes[end - 1] = static_cast<char>(bytes[end - 1] ^ 0x10);
      folder.Put(archive, bytes);
    }
    const std::string before = folder.Read(archive);

    const Ran ran = RunTool(folder, c.tool, c.arguments);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.err, c.report);
    EXPECT_EQ(folder.Read(archive), before);
    EXPECT_EQ(Leftovers(folder, {archive, "NODELIST.123", "NODELIST.124"}), Names{});
  }
}

// A folder, by its name's form or as what is there, is never written in or beside: "/" would
// otherwise become "/.ZIP". A FIFO would be waited on for good.
TEST(Archivers, AFolderOrAFifoIsNoArchive) {
  for (const char* tool : {"pkzip", "pkpak"}) {
    SCOPED_TRACE(tool);
    TempFolder folder;
    folder.Put("NODELIST.123", "nodes");
    folder.PutDirectory("A.X01");
    ASSERT_EQ(mkfifo((folder.path() / "A.X02").c_str(), 0644), 0);
    const auto root_before = testing::RunCommand("ls -a /").output;
    const struct {
      const char* archive;
      const char* report;
    } cases[] = {
        {"A.X01", "is a folder, not an archive"}, {"A.X02", "is not a file"},
        {"/", "is a folder, not an archive"},     {"A.X01/", "is a folder, not an archive"},
        {"..", "is a folder, not an archive"},    {"A.X01/.", "is a folder, not an archive"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.archive);
      const Ran ran = RunTool(folder, tool, std::string(c.archive) + " NODELIST.123");
      EXPECT_EQ(ran.status, 1);
      EXPECT_EQ(ran.err, std::string(tool) + ": " + c.archive + " " + c.report + "\n");
    }
    EXPECT_EQ(testing::RunCommand("ls -a /").output, root_before);
    // Listed, not read: the FIFO would be waited on.
    EXPECT_EQ(Words(Output(folder, "ls -A")), (Names{"A.X01", "A.X02", "NODELIST.123"}));
  }
}

TEST(Archivers, AnArchiverKilledBeforeItWroteLeavesAnEmptyFileThatIsReplaced) {
  for (const char* tool : {"pkzip", "pkpak"}) {
    SCOPED_TRACE(tool);
    TempFolder folder;
    folder.Put("NODELIST.123", "nodes");
    folder.Put("A.X23", "");
    const Ran ran = RunTool(folder, tool, "A.X23 NODELIST.123");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(tool == std::string("pkzip") ? ZipTestsClean(folder, "A.X23")
                                             : ArcTestsClean(folder, "A.X23"));
  }
}

// A temporary file of a killed run (its process gone) goes with the next write in its folder;
// one of a process that still runs, and a file that only looks like one, stay.
TEST(Archivers, ATemporaryFileOfAKilledRunIsRemoved) {
  for (const char* tool : {"pkzip", "pkpak"}) {
    SCOPED_TRACE(tool);
    TempFolder folder;
    folder.Put("NODELIST.123", "nodes");
    const testing::CommandResult gone = testing::RunCommand("sh -c 'echo $$'");
    const std::string dead = ".orb-" + Words(gone.output).at(0) + "-0123456789abcdef.tmp";
    const std::string alive = ".orb-" + std::to_string(getpid()) + "-fedcba9876543210.tmp";
    const std::string other = ".orb-1-notours.tmp";
    for (const std::string& name : {dead, alive, other}) folder.Put(name, "left");
    const Ran ran = RunTool(folder, tool, "A.X01 NODELIST.123");
    EXPECT_EQ(ran.status, 0) << ran.err;
    Names kept = {alive, other};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Leftovers(folder, {"A.X01", "NODELIST.123"}), kept);
  }
}

// The destination on a disk too small for the new archive: a file system of its own, mounted in
// a mount namespace of the test's own. Needs the right to make one (root); skipped elsewhere.
TEST(Archivers, AFullDiskLeavesTheOldArchiveWhole) {
  for (const char* tool : {"pkzip", "pkpak"}) {
    SCOPED_TRACE(tool);
    TempFolder folder;
    folder.Put("NOISE.BIN", Noise(400000));
    folder.Put("SMALL.TXT", "a small file");
    folder.PutDirectory("ARC");
    const std::string script = "mount -t tmpfs -o size=64k orb-full ARC || exit 77\n" +
                               ShellQuoted(Program(tool)) +
                               " ARC/OLD.X01 SMALL.TXT || exit 78\n"
                               "cp ARC/OLD.X01 before\n" +
                               ShellQuoted(Program(tool)) +
                               " ARC/OLD.X01 NOISE.BIN\n"
                               "echo status $?\n" +
                               ShellQuoted(Program(tool)) +
                               " ARC/NEW.X02 NOISE.BIN\n"
                               "echo new status $?\n"
                               "ls -A ARC >listing\n"
                               "cp ARC/OLD.X01 after\n";
    folder.Put("full-disk.sh", script);
    // A machine that makes no mount namespace (a chroot, a container) ends with 77 too.
    testing::Spawned run("cd " + ShellQuoted(folder.Host()) +
                         " && { unshare --mount --propagation private true || exit 77; }" +
                         " && unshare --mount --propagation private sh full-disk.sh");
    ASSERT_TRUE(run.GroupEnded(60s)) << run.Output();
    ASSERT_TRUE(run.status());
    if (!WIFEXITED(*run.status()) || WEXITSTATUS(*run.status()) == 77) {
      GTEST_SKIP() << "no file system of our own could be mounted here: " << run.Output();
    }
    EXPECT_NE(run.Output().find("\nstatus 1\n"), std::string::npos) << run.Output();
    EXPECT_NE(run.Output().find("\nnew status 1\n"), std::string::npos) << run.Output();
    EXPECT_NE(run.Output().find("No space left on device"), std::string::npos) << run.Output();
    EXPECT_NE(run.Output().find("ARC/OLD.X01 cannot be written"), std::string::npos)
        << run.Output();
    EXPECT_EQ(folder.Read("after"), folder.Read("before"));
    EXPECT_FALSE(folder.Read("before").empty());
    // Neither a new archive nor a temporary file.
    EXPECT_EQ(folder.Read("listing"), "OLD.X01\n");
  }
}

// Runs the tool with its address space limited to 256 MiB, as a small board has it: through the
// sanitizers' own count of what they map where the tools carry them (their shadow memory alone
// takes more), else by the shell's limit. Under qemu-user (the cross leg) the limit would bind
// the emulator, which reserves the whole guest address space at its start, not the tool: there
// the tool runs unlimited and the native run holds the bound.
Ran RunToolIn256MiB(const TempFolder& folder, const std::string& tool,
                    const std::string& arguments) {
  const std::string limit = ORB_SANITIZED  ? "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
                                             "mmap_limit_mb=256:quarantine_size_mb=8 && "
                            : ORB_EMULATED ? ""
                                           : "ulimit -v 262144 && ";
  return RunIn(folder, "(" + limit + "exec " + ShellQuoted(Program(tool)) + " " + arguments + ")");
}

constexpr std::uint32_t kZerosSize = 300 * 1024 * 1024;

// The bytes of ZIP's or ARC's header numbers, as a patch puts them.
void PatchLittle32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Calls `take` with the kZerosSize zero bytes, a MiB at a time.
template <class Take>
void ForEachMiBOfZeros(Take&& take) {
  constexpr std::uint32_t kMiB = 1024 * 1024;
  const std::string zeros(kMiB, '\0');
  for (std::uint32_t done = 0; done < kZerosSize; done += kMiB) take(zeros);
}

// A ZIP of 300 MiB of zeros, deflated as zip -9 does it (1,030 times smaller), made a MiB at a
// time.
std::string ZipOfZeros() {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  archivers::ZipEntry entry = archivers::MakeZipEntry("ZEROS.BIN", "", {}, std::nullopt);
  entry.method = archivers::kZipDeflated;
  entry.version_needed = 20;
  entry.size = kZerosSize;
  std::uint32_t done = 0;
  char out[65536];
  ForEachMiBOfZeros([&](const std::string& zeros) {
    entry.crc = formats::Crc32(zeros, entry.crc);
    done += static_cast<std::uint32_t>(zeros.size());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(zeros.size());
    const int flush = done == kZerosSize ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out);
      stream.avail_out = sizeof out;
      deflate(&stream, flush);
      entry.data.append(out, sizeof out - stream.avail_out);
    } while (stream.avail_out == 0);
  });
  deflateEnd(&stream);
  std::string error;
  return archivers::WriteZip({entry}, error).value_or("");
}

// An ARC of 300 MiB of zeros, crunched: their packed runs (each 255 zeros as three bytes) coded
// as arc a does.
std::string ArcOfZeros() {
  archivers::ArcEntry entry;
  entry.name = "ZEROS.BIN";
  entry.method = archivers::kArcCrunched;
  entry.size = kZerosSize;
  ForEachMiBOfZeros(
      [&](const std::string& zeros) { entry.crc = formats::ArcCrc16(zeros, entry.crc); });
  std::string lzw;
  archivers::LzwEncoder encoder(archivers::kCrunchBits, &lzw);
  for (std::uint32_t left = kZerosSize; left > 0;) {
    const std::uint32_t run = std::min<std::uint32_t>(left, 255);
    encoder.Put(0);
    encoder.Put(archivers::kRunMark);
    encoder.Put(static_cast<unsigned char>(run));
    left -= run;
  }
  encoder.Finish();
  entry.data = static_cast<char>(archivers::kCrunchBits) + lzw;
  return archivers::WriteArc({entry});
}

// A ZIP whose central directory names one local entry `count` times.
std::string ZipOfOneEntryNamed(int count) {
  const std::string one = testing::ArchiveHolding(true, "NODELIST.123", NodelistText(123, 20));
  const std::size_t directory_at = one.rfind("PK\x01\x02");
  const std::size_t end_at = one.rfind("PK\x05\x06");
  const std::string record = one.substr(directory_at, end_at - directory_at);
  std::string archive = one.substr(0, directory_at);
  for (int i = 0; i < count; ++i) archive += record;
  std::string end = one.substr(end_at);
  end[8] = end[10] = static_cast<char>(count & 0xFF);
  end[9] = end[11] = static_cast<char>(count >> 8);
  PatchLittle32(end, 12,
                static_cast<std::uint32_t>(record.size() * static_cast<std::size_t>(count)));
  return archive + end;
}

// The archive with the first entry's file size set to `size` where its headers keep it.
std::string DeclaringSize(bool zip, std::string archive, std::uint32_t size) {
  if (zip) {
    PatchLittle32(archive, 22, size);
    PatchLittle32(archive, archive.rfind("PK\x01\x02") + 24, size);
  } else {
    PatchLittle32(archive, 25, size);
  }
  return archive;
}

// The archive `archive` that `command` makes of NODELIST.123, a list, in a folder of its own.
std::string MadeBy(const std::string& command, const std::string& archive) {
  TempFolder folder;
  folder.Put("NODELIST.123", NodelistText(123, 200));
  Output(folder, command);
  return folder.Read(archive);
}

// Each of these archives, put in place of the archive before NODELIST.124 is added, ends as the
// case says, in 256 MiB: refused (3) and left as it was, or updated (0) and whole. None ends
// otherwise, whatever its entries declare or hold.
TEST(Archivers, HostileArchivesAreRefusedOrUpdatedInBoundedMemory) {
  const std::string list = NodelistText(123, 2000);
  const std::string noise = Noise(3000);
  std::string error;
  const std::string deflated = *archivers::WriteZip(
      {archivers::MakeZipEntry("NODELIST.123", list, {}, archivers::DeflateLevel::kNormal)}, error);
  const std::string stored_zip = testing::ArchiveHolding(true, "NOISE.BIN", noise);
  const std::string crunched = testing::ArchiveHolding(false, "NODELIST.123", list);
  const std::string stored_arc = testing::ArchiveHolding(false, "NOISE.BIN", noise);
  const auto flipped = [](std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  std::string many_arc_entries;
  for (std::size_t i = 0; i <= archivers::kArcMostEntries; ++i)
    many_arc_entries += testing::ArchiveHolding(false, "E", "").substr(0, 29);
  many_arc_entries += std::string("\x1A\0", 2);

  const struct {
    const char* what;
    bool zip;
    std::string archive;
    int status;
    const char* report;  // a part of the report, for a refusal
  } cases[] = {
      {"a size of 4,000,000,000 declared", true, DeclaringSize(true, deflated, 4'000'000'000U), 3,
       "has a damaged entry NODELIST.123"},
      {"a size of 4,000,000,000 declared", false, DeclaringSize(false, crunched, 4'000'000'000U), 3,
       "is damaged or encrypted: NODELIST.123"},
      {"a size one byte short declared", true,
       DeclaringSize(true, deflated, static_cast<std::uint32_t>(list.size() - 1)), 3,
       "has a damaged entry NODELIST.123"},
      {"300 MiB of zeros", true, ZipOfZeros(), 0, ""},
      {"300 MiB of zeros", false, ArcOfZeros(), 0, ""},
      {"3000 directory records of one local entry", true, ZipOfOneEntryNamed(3000), 3,
       "has overlapping entries (NODELIST.123)"},
      {"a name twice", true,
       testing::ArchiveHoldingFiles(true, {{"NODELIST.123", "one"}, {"NODELIST.123", "two"}}), 0,
       ""},
      {"a name twice", false,
       testing::ArchiveHoldingFiles(false, {{"NODELIST.123", "one"}, {"NODELIST.123", "two"}}), 0,
       ""},
      {"cut short", true, deflated.substr(0, deflated.size() / 2), 3,
       "no end of central directory"},
      {"cut short", false, crunched.substr(0, crunched.size() / 2), 3,
       "is damaged: NODELIST.123 is cut short"},
      // Only the CRC shows a changed byte of a stored entry.
      {"a stored byte changed", true, flipped(stored_zip, 30 + 9 + 100), 3,
       "has a damaged entry NOISE.BIN"},
      {"a stored byte changed", false, flipped(stored_arc, 29 + 100), 3,
       "is damaged or encrypted: NOISE.BIN"},
      {"Ctrl-Z padding after the end", true, deflated + std::string(100, '\x1A'), 0, ""},
      {"Ctrl-Z padding after the end", false, crunched + std::string(100, '\x1A'), 0, ""},
      {"16385 entries", false, many_arc_entries, 3, "holds more entries than the 16384"},
      // zip's encryption is marked, and the entry kept unchecked; arc's is not, and shows only
      // by the CRC.
      {"encrypted", true, MadeBy("zip -q -P secret E.ZIP NODELIST.123", "E.ZIP"), 0, ""},
      {"encrypted", false, MadeBy("arc agsecret E.ARC NODELIST.123", "E.ARC"), 3,
       "is damaged or encrypted: NODELIST.123"},
  };
  for (const auto& c : cases) {
    const std::string archive = c.zip ? "A.ZIP" : "A.ARC";
    SCOPED_TRACE(archive + ": " + c.what);
    ASSERT_FALSE(c.archive.empty());
    TempFolder folder;
    folder.Put(archive, c.archive);
    folder.Put("NODELIST.124", "day 124");
    const Ran ran = RunToolIn256MiB(folder, c.zip ? "pkzip" : "pkpak", archive + " NODELIST.124");
    EXPECT_EQ(ran.status, c.status) << ran.err;
    if (c.status == 3) {
      EXPECT_NE(ran.err.find(c.report), std::string::npos) << ran.err;
      EXPECT_TRUE(folder.Read(archive) == c.archive) << "the archive changed";
    } else {
      EXPECT_EQ(ran.err, "");
      // The password opens the encrypted entry; the others take none.
      const std::string report =
          Output(folder, (c.zip ? "unzip -P secret -t " : "arc t ") + archive);
      EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
    }
    EXPECT_EQ(Leftovers(folder, {archive, "NODELIST.124"}), Names{});
  }
}

}  // namespace
}  // namespace orb
