/*
 * Checks how a configuration file is read item by item into five settings and written back as
 * blank-padded lines. Bytes flow from a StringByteSource or an opened file through an ItemSource,
 * which also takes bytes back, to ReadItem and ReadConfigItems; ReadConfig and WriteConfig work on
 * named files through DosFiles over a fake host. A failure goes to a TrapDispatcher whose fatal
 * stop here only notes the number, and the operation then ends with dos::ProgramEnd, so tests look
 * at both the exception and the noted numbers. Nothing clears those numbers, so each case that
 * checks them builds its own fixture.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "config/byte_source.h"
#include "config/file_byte_source.h"
#include "config/item_reader.h"
#include "dos/failures.h"
#include "fake_host.h"
#include "faulty_files.h"

namespace orb {
namespace {

using testing::FakeHost;

// The item reader over the bytes of a string, with a dispatcher whose fatal stop records the
// failure number.
struct StringReader {
  std::vector<int> failures;
  // The lambda holds the address of this object, so a StringReader must stay where it was built: a
  // copy would still record into the first one's vector.
  dos::TrapDispatcher traps{[this](const dos::Failure& f) { failures.push_back(f.number); }};

  // Every item up to the first failure, the string read in pieces of at most `piece` bytes.
  std::vector<std::string> Items(const std::string& bytes,
                                 std::size_t piece = std::numeric_limits<std::size_t>::max()) {
    config::StringByteSource string_bytes(bytes, piece);
    config::ItemSource source(string_bytes);
    std::vector<std::string> items;
    try {
      // ProgramEnd is the normal way out, because the loop reads on until the input is used up.
      // The limit of 20 only stops a reader that never reports the end; the longest case below has
      // three items.
      for (int i = 0; i < 20; ++i) items.push_back(config::ReadItem(source, traps));
    } catch (const dos::ProgramEnd&) {
    }
    return items;
  }

  // The five settings of a file holding `bytes`.
  config::Config Settings(const std::string& bytes) {
    config::StringByteSource string_bytes(bytes);
    config::ItemSource source(string_bytes);
    return config::ReadConfigItems(source, traps);
  }
};

// A dispatcher whose fatal stop records the failure number.
struct Reader {
  FakeHost fake;
  std::vector<int> failures;
  dos::TrapDispatcher traps{[this](const dos::Failure& f) { failures.push_back(f.number); }};
  // Members are built in the order they are declared, so the fake host and the dispatcher must
  // stay above this line, which uses both.
  dos::DosFiles files{fake.files, traps};

  // Takes the bare name, while the code under test is given a full one: what is put here as
  // "ORB.CFG" is opened as "D:\ORB.CFG".
  void Put(const std::string& name, const std::string& bytes) { fake.folder.Put(name, bytes); }
  std::string Bytes(const std::string& name) { return fake.folder.Read(name); }
  // Names of all files in the fake folder, so that a test can tell whether a save left an extra
  // file behind.
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& [name, bytes] : fake.folder.Snapshot()) names.insert(name);
    return names;
  }
};

TEST(ReadItem, FollowsTheItemRules) {
  struct Case {
    std::string bytes;
    std::vector<std::string> items;
  };
  // A lone CR ends an item, a CR after an LF is dropped with it, and other LFs and NULs just
  // vanish. After a closing quote, blanks and one comma or CR LF are swallowed, but not a lone CR:
  // "Q" CR X gives Q, an empty item and X. Leading blanks and tabs go, but only blanks are cut at
  // the end, so a trailing tab stays. Blanks followed by the end of input are no item at all. The
  // NUL case gives its length, as the literal would otherwise stop at the NUL.
  const Case cases[] = {
      {"  C:\\NL\\   \r\n", {"C:\\NL\\"}},
      {"A,B\r\n", {"A", "B"}},
      {"\"A,B\r\nC\" ,D\r\n", {"A,B\r\nC", "D"}},
      {"\"Q\"X\r\n", {"Q", "X"}},
      {"\"Q\"  \r\nX", {"Q", "X"}},
      {"\"Q\"\rX", {"Q", "", "X"}},
      {"\"open", {"open"}},
      {"A\nB\r\n", {"AB"}},
      {"A\n\rB\r\nC", {"AB", "C"}},
      {std::string("A\0B\r\n", 5), {"AB"}},
      {"\t A \t \r\n", {"A \t"}},
      {"\r\n   \r\nX", {"", "", "X"}},
      {"A\rB", {"A", "B"}},
      {"A\r\nB\x1A"
       "C\r\n",
       {"A", "B"}},
      {"\x1A"
       "A\r\n",
       {}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // Pieces of one and three bytes make the borders between reads fall inside CR LF pairs and
    // quoted items, and the items must come out the same.
    for (const std::size_t piece :
         {std::numeric_limits<std::size_t>::max(), std::size_t{1}, std::size_t{3}}) {
      StringReader reader;
      EXPECT_EQ(reader.Items(c.bytes, piece), c.items) << ::testing::PrintToString(c.bytes);
      // One failure for each case, even where the last item has its line end, since Items always
      // asks for one item more than there is.
      EXPECT_EQ(reader.failures, std::vector<int>{dos::INPUT_PAST_END}) << c.bytes;
    }
  }
}

// Bytes put back come again last first, however many there are, and so does the end.
TEST(ItemSource, GivesBackEveryBytePutBack) {
  config::StringByteSource bytes("abc");
  config::ItemSource source(bytes);
  std::string read;
  // Next returns an int so that kEnd can be told from every byte; the cast is fine here because
  // the three reads are known to be bytes.
  for (int i = 0; i < 3; ++i) read.push_back(static_cast<char>(source.Next()));
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(source.Peek(), config::ItemSource::kEnd);
  // The end goes back first and so comes out after the bytes: c, b, a, Z are pushed on top of it
  // and return as Z, a, b, c, then the end. Later reads meet the real end and keep giving kEnd.
  source.PutBack(config::ItemSource::kEnd);
  for (const char c : std::string("cbaZ")) source.PutBack(c);
  std::vector<int> again;
  for (int i = 0; i < 7; ++i) again.push_back(source.Next());
  EXPECT_EQ(again, (std::vector<int>{'Z', 'a', 'b', 'c', config::ItemSource::kEnd,
                                     config::ItemSource::kEnd, config::ItemSource::kEnd}));
  // Bytes put back are held by the ItemSource, so the source below still stands at 3, after "abc".
  EXPECT_EQ(bytes.position(), 3u);
}

// A file of five lines with two blanks, the value and three blanks on each.
std::string FiveLines(const std::vector<std::string>& values) {
  std::string bytes;
  // "ZIP" becomes two blanks, ZIP, three blanks and CR LF, 10 bytes; the expected values have none
  // of these blanks.
  for (const auto& v : values) bytes += "  " + v + "   \r\n";
  return bytes;
}

// Compares field by field without stopping, so one run shows every setting that differs, together
// with the bytes it was read from.
void ExpectSettings(const config::Config& got, const config::Config& expected,
                    const std::string& bytes) {
  EXPECT_EQ(got.nodelist_path, expected.nodelist_path) << bytes;
  EXPECT_EQ(got.destination_path, expected.destination_path) << bytes;
  EXPECT_EQ(got.nodelist_name, expected.nodelist_name) << bytes;
  EXPECT_EQ(got.archiver_type, expected.archiver_type) << bytes;
  EXPECT_EQ(got.archiver_options, expected.archiver_options) << bytes;
}

TEST(ReadConfig, ReadsFiveItemsAndLooksAtNothingAfterThem) {
  struct Case {
    std::string bytes;
    config::Config expected;
  };
  const Case cases[] = {
      {FiveLines({"C:\\NL\\", "C:\\ARC\\", "NODELIST", "ZIP", "-EX"}),
       {"C:\\NL\\", "C:\\ARC\\", "NODELIST", "ZIP", "-EX"}},
      {FiveLines({"A\\", "B\\", "N", "ARC", ""}) + "SIXTH\r\n", {"A\\", "B\\", "N", "ARC", ""}},
      {"A\\\r\nB\\\r\nN\r\nZIP\r\n-X", {"A\\", "B\\", "N", "ZIP", "-X"}},
      {"A\\\r\nB\\\r\nN\r\nZIP\r\n-X,-Y\r\n", {"A\\", "B\\", "N", "ZIP", "-X"}},
      {"A\\,B\\\r\nC\\\r\nN\r\nZIP\r\nOPT\r\n", {"A\\", "B\\", "C\\", "N", "ZIP"}},
      {"\"A,\\\"\r\nB\\\r\nN\r\nZIP\r\n\r\n", {"A,\\", "B\\", "N", "ZIP", ""}},
  };
  for (const auto& c : cases) {
    StringReader reader;
    config::StringByteSource bytes(c.bytes);
    config::ItemSource source(bytes);
    ExpectSettings(config::ReadConfigItems(source, reader.traps), c.expected, c.bytes);
    EXPECT_TRUE(reader.failures.empty());
  }
  // The same through a real file, which is closed again.
  for (const auto& c : {cases[0], cases[1]}) {
    Reader reader;
    reader.Put("ORB.CFG", c.bytes);
    host::FileHandle open_file = host::kNoHandle;
    ExpectSettings(config::ReadConfig(reader.files, "D:\\ORB.CFG", open_file), c.expected, c.bytes);
    // The handle also started as kNoHandle, so this alone does not show that it was ever set; the
    // short-file test below does that.
    EXPECT_EQ(open_file, host::kNoHandle);
    EXPECT_TRUE(reader.failures.empty());
  }
}

TEST(ReadConfig, AShortFileFailsAndStaysOpenForTheRecovery) {
  const std::string short_files[] = {
      "A\\\r\nB\\\r\nN\r\nZIP\r\n",             // four lines
      "A\\\nB\\\nN\nZIP\nOPT\n",                // line feeds alone: one long value
      "A\\\r\nB\\\r\nN\x1A\r\nZIP\r\nOPT\r\n",  // Ctrl-Z ends the file
  };
  for (const auto& bytes : short_files) {
    Reader reader;
    reader.Put("ORB.CFG", bytes);
    host::FileHandle open_file = host::kNoHandle;
    EXPECT_THROW(config::ReadConfig(reader.files, "D:\\ORB.CFG", open_file), dos::ProgramEnd);
    EXPECT_EQ(reader.failures, std::vector<int>{dos::INPUT_PAST_END});
    // Stops the test here if the handle was not handed out, because Close below needs a real one.
    ASSERT_NE(open_file, host::kNoHandle);
    // The recovery closes it; while it is open the file cannot be deleted.
    EXPECT_EQ(reader.fake.files.Delete("D:\\ORB.CFG"), dos::FILE_ALREADY_OPEN);
    reader.files.Close(open_file);
    // Deleting works now, so the handle in open_file was the only thing that kept the file open.
    EXPECT_EQ(reader.fake.files.Delete("D:\\ORB.CFG"), host::kOk);
  }
}

TEST(ReadConfig, AMissingFileFailsWithFileNotFound) {
  // Nothing is put into the folder, so the failure comes from opening the file, before any item is
  // read.
  Reader reader;
  host::FileHandle open_file = host::kNoHandle;
  EXPECT_THROW(config::ReadConfig(reader.files, "D:\\NONE.CFG", open_file), dos::ProgramEnd);
  EXPECT_EQ(reader.failures, std::vector<int>{dos::FILE_NOT_FOUND});
}

TEST(ReadConfig, AHugeOrBinaryFileIsReadInBoundedMemory) {
  {
    StringReader reader;
    const config::Config got =
        reader.Settings(std::string(8 << 20, 'A') + "\r\nB\r\nC\r\nD\r\nE\r\n");
    EXPECT_EQ(got.nodelist_path, std::string(config::ITEM_TEXT_MAX, 'A'));
    EXPECT_EQ(got.archiver_options, "E");
  }
  // A fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    StringReader reader;
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Either outcome is right for random bytes: five items of bounded length, or a Ctrl-Z or the
    // end of the data before the fifth, which must be reported as input past the end.
    try {
      const config::Config got = reader.Settings(bytes);
      for (const auto* v : {&got.nodelist_path, &got.destination_path, &got.nodelist_name,
                            &got.archiver_type, &got.archiver_options}) {
        EXPECT_LE(v->size(), config::ITEM_TEXT_MAX);
      }
    } catch (const dos::ProgramEnd&) {
      EXPECT_EQ(reader.failures, std::vector<int>{dos::INPUT_PAST_END});
    }
  }
}

// A read of the file that fails raises its failure number during that read; when the trap goes
// on, the file counts as ended there.
TEST(FileByteSource, RaisesAFailedReadAndEndsTheFileWhenTheTrapGoesOn) {
  FakeHost fake;
  fake.folder.Put("ORB.CFG", "A\r\nB\r\n");
  testing::FaultyFiles faulty(fake.files);
  std::vector<int> failures;
  dos::TrapDispatcher traps{[&](const dos::Failure& f) { failures.push_back(f.number); }};
  std::vector<int> trapped;
  // This handler returns, which lets the operation go on after the failure instead of ending the
  // program; the fatal stop must then stay unused, as the empty failures vector shows at the end.
  traps.SetHandler(dos::Trap::UnrecoverableError,
                   [&](const dos::Failure& f) { trapped.push_back(f.number); });
  traps.Arm(dos::Trap::UnrecoverableError);
  dos::DosFiles files(faulty, traps);
  const host::FileHandle file = files.OpenRead("D:\\ORB.CFG");
  // Opening the file has already been counted, so the call after it is the first read.
  faulty.FailAt(faulty.calls() + 1, dos::DEVICE_IO_ERROR);
  config::FileByteSource bytes(files, file);
  config::ItemSource source(bytes);
  // Building the two sources must not touch the file yet, or the failure would already have been
  // trapped here.
  EXPECT_TRUE(trapped.empty());
  EXPECT_EQ(source.Next(), config::ItemSource::kEnd);
  EXPECT_EQ(trapped, std::vector<int>{dos::DEVICE_IO_ERROR});
  // The end is remembered. A second try at the file would either give the "A" that is in it or
  // trap another failure, and neither may happen.
  EXPECT_EQ(source.Next(), config::ItemSource::kEnd);
  EXPECT_EQ(trapped, std::vector<int>{dos::DEVICE_IO_ERROR});
  EXPECT_TRUE(failures.empty());
  files.Close(file);
}

// The result has exactly the asked width: "ZI" at 3 gains one blank, an empty text becomes all
// blanks, and "NODELISTX" at 8 loses its ninth letter.
TEST(PadToWidth, PadsAndCuts) {
  EXPECT_EQ(config::PadToWidth("ZIP", 3), "ZIP");
  EXPECT_EQ(config::PadToWidth("ZI", 3), "ZI ");
  EXPECT_EQ(config::PadToWidth("", 3), "   ");
  EXPECT_EQ(config::PadToWidth("NODELISTX", 8), "NODELIST");
}

config::Config NewPath() {
  config::Config config;
  config.nodelist_path = "NEW\\";
  return config;
}

config::Config FullWidth(const config::Config& c) {
  // The values are matched to the members of Config by position, so their order here must follow
  // the order of its declaration.
  return {config::PadToWidth(c.nodelist_path, config::PATH_SETTING_WIDTH),
          config::PadToWidth(c.destination_path, config::PATH_SETTING_WIDTH),
          config::PadToWidth(c.nodelist_name, config::NODELIST_NAME_WIDTH),
          config::PadToWidth(c.archiver_type, config::ARCHIVER_TYPE_WIDTH),
          config::PadToWidth(c.archiver_options, config::ARCHIVER_OPTIONS_WIDTH)};
}

TEST(WriteConfig, WritesFiveBlankPaddedLinesOf131Bytes) {
  Reader reader;
  const config::Config config =
      FullWidth({"C:\\NODELIST\\", "C:\\NLARC\\", "NODELIST", "ZIP", "-ex"});
  ASSERT_TRUE(config::WriteConfig(reader.files, "D:\\ORB.CFG", config));
  // The widths are 40, 40, 8, 3 and 30, which is 121, and five line ends of two bytes make 131.
  // "C:\NODELIST\" has 12 characters and so gets 28 blanks, "C:\NLARC\" has 9 and gets 31.
  const std::string expected = "C:\\NODELIST\\" + std::string(28, ' ') + "\r\n" + "C:\\NLARC\\" +
                               std::string(31, ' ') + "\r\n" + "NODELIST\r\n" + "ZIP\r\n" + "-ex" +
                               std::string(27, ' ') + "\r\n";
  EXPECT_EQ(reader.Bytes("ORB.CFG"), expected);
  EXPECT_EQ(expected.size(), 131u);
  EXPECT_EQ(reader.Names(), std::set<std::string>{"ORB.CFG"});

  // Blank fields give five blank lines, which read back as five empty values.
  ASSERT_TRUE(config::WriteConfig(reader.files, "D:\\ORB.CFG", FullWidth({})));
  const std::string blank = reader.Bytes("ORB.CFG");
  EXPECT_EQ(blank, std::string(40, ' ') + "\r\n" + std::string(40, ' ') + "\r\n" +
                       std::string(8, ' ') + "\r\n" + std::string(3, ' ') + "\r\n" +
                       std::string(30, ' ') + "\r\n");
  host::FileHandle open_file = host::kNoHandle;
  const config::Config back = config::ReadConfig(reader.files, "D:\\ORB.CFG", open_file);
  // The joined text is empty only if all five values are, so one comparison is enough.
  EXPECT_EQ(back.nodelist_path + back.destination_path + back.nodelist_name + back.archiver_type +
                back.archiver_options,
            "");
}

// Host file services whose writes fail with a chosen failure number.
class FailingWrites final : public host::FileServices {
 public:
  FailingWrites(host::FileServices& inner, host::DosError error) : inner_(inner), error_(error) {}
  // Stores nothing and always fails. The other calls go on to the inner services, so files are
  // really created, closed and removed in the fake folder, and a leftover can be seen there.
  host::DosError Write(host::FileHandle, std::string_view) override { return error_; }
  host::DosResult<host::FileHandle> OpenRead(std::string_view n) override {
    return inner_.OpenRead(n);
  }
  host::DosResult<host::FileHandle> Create(std::string_view n) override { return inner_.Create(n); }
  host::DosResult<host::FileHandle> OpenAppend(std::string_view n) override {
    return inner_.OpenAppend(n);
  }
  host::DosResult<host::FileHandle> CreateTemporary(std::string_view t, std::string& n) override {
    return inner_.CreateTemporary(t, n);
  }
  host::DosResult<std::size_t> Read(host::FileHandle f, std::span<char> b) override {
    return inner_.Read(f, b);
  }
  std::optional<host::DateTime> ModificationDate(host::FileHandle f) override {
    return inner_.ModificationDate(f);
  }
  host::DosError RemoveTemporary(std::string_view n) override { return inner_.RemoveTemporary(n); }
  void RemoveStaleTemporaries(std::string_view d) override { inner_.RemoveStaleTemporaries(d); }
  host::DosError Commit(host::FileHandle f) override { return inner_.Commit(f); }
  host::DosError MakeDurable(std::string_view n) override { return inner_.MakeDurable(n); }
  host::DosError MakeFolderDurable(std::string_view d) override {
    return inner_.MakeFolderDurable(d);
  }
  host::DosError CheckCanCreateIn(std::string_view d) override {
    return inner_.CheckCanCreateIn(d);
  }
  host::DosResult<std::optional<host::FileHandle>> TakeLock(std::string_view n, int w) override {
    return inner_.TakeLock(n, w);
  }
  host::DosError Close(host::FileHandle f) override { return inner_.Close(f); }
  host::DosError Delete(std::string_view p) override { return inner_.Delete(p); }
  host::DosError Rename(std::string_view a, std::string_view b) override {
    return inner_.Rename(a, b);
  }
  host::DosError MakeDirectory(std::string_view n) override { return inner_.MakeDirectory(n); }
  host::DosResult<std::uint8_t> FindFirst(std::string_view p, std::uint8_t a) override {
    return inner_.FindFirst(p, a);
  }
  host::DosResult<std::vector<host::FoundFile>> FindFiles(std::string_view p) override {
    return inner_.FindFiles(p);
  }
  int CurrentDrive() override { return inner_.CurrentDrive(); }
  void SelectDrive(int d) override { inner_.SelectDrive(d); }
  host::DosResult<std::string> HostPath(std::string_view n) override { return inner_.HostPath(n); }

 private:
  // Held by reference, so the inner services must outlive this object.
  host::FileServices& inner_;
  host::DosError error_;
};

TEST(WriteConfig, AFailedSaveKeepsTheOldFileWholeAndReportsTheFailure) {
  const std::string old_bytes = FiveLines({"OLD\\", "OLD\\", "N", "ZIP", ""});
  {
    Reader reader;  // the disk fills up while the new file is written
    reader.Put("ORB.CFG", old_bytes);
    FailingWrites full_disk(reader.fake.files, dos::DISK_FULL);
    // A second DosFiles over the failing writes, but with the dispatcher of the fixture, so the
    // failure number still lands in reader.failures.
    dos::DosFiles files(full_disk, reader.traps);
    EXPECT_THROW(config::WriteConfig(files, "D:\\ORB.CFG", FullWidth(NewPath())), dos::ProgramEnd);
    EXPECT_EQ(reader.failures, std::vector<int>{dos::DISK_FULL});
    EXPECT_EQ(reader.Bytes("ORB.CFG"), old_bytes);
    // Creating a file does work in this setup, so a half-written new file that was not removed
    // would be listed here.
    EXPECT_EQ(reader.Names(), std::set<std::string>{"ORB.CFG"});
  }
  {
    Reader reader;  // the old file is read-only
    reader.Put("ORB.CFG", old_bytes);
    // Here the writes themselves can succeed; it is the read-only mark on the old file that must
    // make the save fail, again with no extra file left.
    reader.fake.folder.MakeReadOnly("ORB.CFG");
    EXPECT_THROW(config::WriteConfig(reader.files, "D:\\ORB.CFG", FullWidth(NewPath())),
                 dos::ProgramEnd);
    EXPECT_EQ(reader.failures, std::vector<int>{dos::PATH_FILE_ACCESS_ERROR});
    EXPECT_EQ(reader.Bytes("ORB.CFG"), old_bytes);
    EXPECT_EQ(reader.Names(), std::set<std::string>{"ORB.CFG"});
  }
  {
    Reader reader;  // the directory does not exist
    // The values do not matter, so blank ones will do: the save must fail because of its folder.
    EXPECT_THROW(config::WriteConfig(reader.files, "D:\\NOWHERE\\ORB.CFG", FullWidth({})),
                 dos::ProgramEnd);
    EXPECT_EQ(reader.failures, std::vector<int>{dos::PATH_NOT_FOUND});
  }
}

}  // namespace
}  // namespace orb
