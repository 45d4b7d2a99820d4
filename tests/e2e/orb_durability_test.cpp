// The order in which a run's work reaches the disk, seen in the system calls of the built
// program under strace: the new archive and the list are synced, and their folders, before the
// first old archive goes; the last batch's removal is durable before what it names goes; the old
// archives go before the batch is given, and each folder the cleanups changed is synced;
// whatever archiver made the archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orb_folder.h"
#include "program_files.h"
#include "spawned.h"
#include "system_call_trace.h"

namespace orb {
namespace {

using namespace std::chrono_literals;

using testing::FirstFrom;
using testing::IsCall;
using testing::TraceLines;
using testing::WhyNoTrace;

struct DurabilityCase {
  const char* type;
  std::string (*archive_of)(const std::string& day_text);
};

std::string ZipArchiveOf(const std::string& day_text) {
  return testing::ArchiveOf(day_text);
}
std::string ArcArchiveOf(const std::string& day_text) {
  return "NODELIST.A" + day_text.substr(1);
}

TEST(Durability, TheNewArchiveIsSyncedBeforeTheOldOnesGoAndTheyGoBeforeTheBatch) {
  if (const std::string why = WhyNoTrace(); !why.empty()) GTEST_SKIP() << why;
  for (const DurabilityCase& type :
       {DurabilityCase{"ZIP", ZipArchiveOf}, DurabilityCase{"ARC", ArcArchiveOf}}) {
    SCOPED_TRACE(type.type);
    testing::OrbFolder folder;
    folder.root.Put("PROG/ORB.CFG",
                    testing::SettingsFileOf("D:\\NL\\", "D:\\ARC\\", "NODELIST", type.type, ""));
    const bool zip = std::string(type.type) == "ZIP";
    const std::string archive = type.archive_of(folder.Nodelist().substr(9));
    std::vector<std::string> old_archives;
    for (const int days_back : {7, 14}) {
      old_archives.push_back(type.archive_of(testing::OldDay(days_back).text));
      folder.root.Put("ARC/" + old_archives.back(), "an old archive");
    }
    folder.root.Put("NL/" + folder.Nodelist(), "nodes\r\n");
    // Last week's batch, not handed on, names last week's list and archive; the list of the week
    // before is named by none.
    const testing::PastDay named_day = testing::OldDay(7);
    const testing::PastDay unnamed_day = testing::OldDay(14);
    const std::string named_list = "NODELIST." + named_day.text;
    const std::string unnamed_list = "NODELIST." + unnamed_day.text;
    folder.root.Put("NL/" + named_list, "last week's nodes\r\n");
    folder.root.Put("NL/" + unnamed_list, "older nodes\r\n");
    folder.root.Put("ZUZIROD.UDO", run::HandoffBatch(named_list, old_archives.front()));
    testing::PutPlainArchiver(folder, zip);
    const std::string trace = folder.root.Host("trace");
    const testing::CommandResult run = testing::RunCommand(folder.Command(
        std::string(testing::kTracedSanitizer) +
        "strace -f -qq -y -e signal=none "
        "-e trace=openat,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat -o '" +
        trace + "' ./PROG/orb -ZapOld -ZapNL"));
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ASSERT_TRUE(folder.File("ARC/" + archive)) << run.output;
    ASSERT_EQ(folder.File("ZUZIROD.UDO"), run::HandoffBatch(folder.Nodelist(), archive));

    const std::vector<std::string> lines = TraceLines(trace);
    std::string calls;
    for (const std::string& line : lines) calls += line + "\n";
    SCOPED_TRACE(calls);
    const auto names = [](const std::string& line, const std::string& suffix) {
      return line.find(suffix) != std::string::npos;
    };
    const std::size_t synced = FirstFrom(lines, 0, [&](const std::string& line) {
      return (IsCall(line, "fsync") || IsCall(line, "fdatasync")) &&
             names(line, "/ARC/" + archive + ">");
    });
    ASSERT_LT(synced, lines.size()) << "the new archive is never synced";
    const std::size_t folder_synced = FirstFrom(lines, synced, [&](const std::string& line) {
      return IsCall(line, "fsync") && names(line, "/ARC>");
    });
    ASSERT_LT(folder_synced, lines.size()) << "the archive's folder is not synced after it";
    std::size_t last_removal = 0;
    for (const std::string& old : old_archives) {
      const auto removes_it = [&](const std::string& line) {
        return (IsCall(line, "unlink") || IsCall(line, "unlinkat")) && names(line, old + "\"");
      };
      const std::size_t removal = FirstFrom(lines, 0, removes_it);
      ASSERT_LT(removal, lines.size()) << old << " is never removed";
      EXPECT_GT(removal, folder_synced) << old << " goes before the new archive is durable";
      last_removal = std::max(last_removal, removal);
    }
    const std::size_t handed_on = FirstFrom(lines, 0, [&](const std::string& line) {
      return (IsCall(line, "rename") || IsCall(line, "renameat") || IsCall(line, "renameat2")) &&
             names(line, "ZUZIROD.NEW\"") && names(line, "ZUZIROD.UDO\"");
    });
    ASSERT_LT(handed_on, lines.size()) << "ZUZIROD.NEW never becomes ZUZIROD.UDO";
    EXPECT_GT(handed_on, last_removal) << "the batch is given before the old archives go";
    const std::string site = "<" + std::filesystem::canonical(folder.root.path()).string() + ">";
    const auto syncs = [&](const std::string& folder_name) {
      return [&, folder_name](const std::string& line) {
        return IsCall(line, "fsync") && names(line, folder_name);
      };
    };
    EXPECT_LT(FirstFrom(lines, handed_on, syncs(site)), lines.size())
        << "the batch's folder is not synced after its rename";

    // The list is durable before the batch that names it.
    const std::size_t list_synced = FirstFrom(lines, 0, [&](const std::string& line) {
      return IsCall(line, "fsync") && names(line, "/NL/" + folder.Nodelist() + ">");
    });
    EXPECT_LT(list_synced, handed_on) << "the list is not synced before the batch names it";
    // The last batch goes, durably, before the old archive it names does.
    const std::size_t last_batch_gone = FirstFrom(lines, 0, [&](const std::string& line) {
      return (IsCall(line, "unlink") || IsCall(line, "unlinkat")) && names(line, "ZUZIROD.UDO\"");
    });
    ASSERT_LT(last_batch_gone, lines.size()) << "the last batch is never superseded";
    const std::size_t old_archive_gone = FirstFrom(lines, 0, [&](const std::string& line) {
      return (IsCall(line, "unlink") || IsCall(line, "unlinkat")) &&
             names(line, old_archives.front() + "\"");
    });
    EXPECT_LT(FirstFrom(lines, last_batch_gone, syncs(site)), old_archive_gone)
        << "the last batch's removal is not durable before its archive goes";
    EXPECT_LT(FirstFrom(lines, last_removal, syncs("/ARC>")), lines.size())
        << "the archives' folder is not synced after the old archives went";
    // The cleanup spares the list that the batch still to be handed on names, and makes its
    // removals durable.
    EXPECT_TRUE(folder.File("NL/" + named_list));
    if (unnamed_day.this_year) {
      EXPECT_FALSE(folder.File("NL/" + unnamed_list));
      const std::size_t list_gone = FirstFrom(lines, 0, [&](const std::string& line) {
        return (IsCall(line, "unlink") || IsCall(line, "unlinkat")) &&
               names(line, unnamed_list + "\"");
      });
      EXPECT_LT(FirstFrom(lines, list_gone, syncs("/NL>")), handed_on)
          << "the nodelist folder is not synced after the cleanup";
    }
  }
}

}  // namespace
}  // namespace orb
