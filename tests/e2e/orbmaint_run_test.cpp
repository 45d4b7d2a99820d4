// The built orbmaint-run as an operator runs it after orb: in a site whose ORB.CFG names the
// folders, with a maintenance program of the test's own on PATH that records each call.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "handoff_site.h"
#include "run/archive_step.h"

namespace orb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::HandoffBatchOfSite;
using testing::kRecordingMaint;
using testing::PutHandoffFiles;
using testing::PutHandoffSite;
using testing::RunHandoff;

std::string Batch() {
  return HandoffBatchOfSite();
}

class Handoff : public ::testing::Test {
 protected:
  void SetUp() override { PutHandoffSite(folder); }

  testing::CommandResult Run(const std::string& arguments = "--site PROG") const {
    return RunHandoff(folder, arguments);
  }
  std::string Calls() const { return folder.File("CALLS").value_or(""); }
  std::string Err() const { return folder.File("ERR").value_or(""); }
  std::string Host(const std::string& relative) const { return folder.root.Host(relative); }

  testing::OrbFolder folder;
};

TEST_F(Handoff, ABatchIsHandedOnOnceAndNeverTwice) {
  const testing::CommandResult first = Run();
  ASSERT_EQ(first.exit_code, 0) << first.output << Err();
  EXPECT_EQ(Calls(), Host("NL/NODELIST.123") + " " + Host("ARC/NODELIST.Z23") + "\n");
  EXPECT_FALSE(folder.File("ZUZIROD.UDO"));
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), Batch());
  EXPECT_EQ(Err(), "");

  const testing::CommandResult second = Run();
  EXPECT_EQ(second.exit_code, 0) << second.output << Err();
  EXPECT_EQ(second.output, "orbmaint-run: no hand-off batch ZUZIROD.UDO: nothing to do\n");
  EXPECT_EQ(Calls(), Host("NL/NODELIST.123") + " " + Host("ARC/NODELIST.Z23") + "\n");
}

// The batch gives DOS names in upper case; the host files, the batch and the program may be
// spelt in lower case, and are found as orb finds its files.
TEST_F(Handoff, LowerCaseHostFilesAreFound) {
  fs::remove(folder.root.path() / "ZUZIROD.UDO");
  fs::remove_all(folder.root.path() / "NL");
  fs::remove_all(folder.root.path() / "ARC");
  fs::remove(folder.root.path() / "BIN" / "ORBMaint");
  PutHandoffFiles(folder, "nl/nodelist.123", "arc/nodelist.z23");
  folder.root.Put("zuzirod.udo", Batch());
  folder.PutTool("orbmaint.bat", kRecordingMaint);

  const testing::CommandResult result = Run();
  ASSERT_EQ(result.exit_code, 0) << result.output << Err();
  EXPECT_EQ(Calls(), Host("nl/nodelist.123") + " " + Host("arc/nodelist.z23") + "\n");
  EXPECT_FALSE(folder.File("zuzirod.udo"));
  EXPECT_EQ(folder.File("zuzirod.udo.done"), Batch());
}

// The settings, the batch and the program may each be named; the folders then come from the
// settings file named.
TEST_F(Handoff, TheSettingsTheBatchAndTheProgramMayBeNamed) {
  folder.root.Put("ELSEWHERE/NET2.CFG", testing::SettingsFile("D:\\NL2\\", "D:\\ARC2\\"));
  PutHandoffFiles(folder, "NL2/NODELIST.123", "ARC2/NODELIST.Z23");
  folder.root.Put("QUEUE/NET2.UDO", Batch());
  folder.root.Put("maint/own", kRecordingMaint);
  fs::permissions(folder.root.path() / "maint" / "own", fs::perms::owner_all);

  const testing::CommandResult result =
      Run("--config ELSEWHERE/NET2.CFG --batch QUEUE/NET2.UDO --maint maint/own");
  ASSERT_EQ(result.exit_code, 0) << result.output << Err();
  EXPECT_EQ(folder.File("CALLS"),
            Host("NL2/NODELIST.123") + " " + Host("ARC2/NODELIST.Z23") + "\n");
  EXPECT_EQ(folder.File("QUEUE/NET2.UDO.done"), Batch());
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), Batch()) << "the default batch was not touched";
  EXPECT_EQ(folder.File("QUEUE/ZUZIROD.LCK"), "") << "the lock is beside the batch";
  EXPECT_FALSE(folder.File("ZUZIROD.LCK"));
  EXPECT_FALSE(folder.File("QUEUE/NET2.RUN"));
}

// A batch that cannot be handed on stays as it is, the program is not run, and the reason goes
// to standard error with an exit status of its kind.
TEST(HandoffRefused, ABatchThatCannotBeHandedOnIsRefusedAndKept) {
  struct Case {
    const char* name;
    std::function<void(const testing::OrbFolder&)> change;
    int exit_code;
    std::string message;  // a part of what standard error says
    std::string arguments = "--site PROG";
  };
  const auto batch = [](std::string bytes) {
    return [bytes](const testing::OrbFolder& f) { f.root.Put("ZUZIROD.UDO", bytes); };
  };
  const auto remove = [](std::string relative) {
    return [relative](const testing::OrbFolder& f) { fs::remove_all(f.root.path() / relative); };
  };
  const std::vector<Case> cases = {
      {"missing archive", remove("ARC/NODELIST.Z23"), 5,
       "names D:\\ARC\\NODELIST.Z23, which is not there"},
      {"missing nodelist", remove("NL/NODELIST.123"), 5,
       "names D:\\NL\\NODELIST.123, which is not there"},
      {"archive older than the nodelist",
       [](const testing::OrbFolder& f) {
         fs::last_write_time(f.root.path() / "ARC/NODELIST.Z23",
                             fs::last_write_time(f.root.path() / "NL/NODELIST.123") - 1s);
       },
       5, "is older than the nodelist"},
      {"a folder for a batch",
       [](const testing::OrbFolder& f) {
         fs::remove(f.root.path() / "ZUZIROD.UDO");
         f.root.PutDirectory("ZUZIROD.UDO");
       },
       3, "cannot read the hand-off batch ZUZIROD.UDO: not a regular file"},
      {"a link to nothing for a batch",
       [](const testing::OrbFolder& f) {
         fs::remove(f.root.path() / "ZUZIROD.UDO");
         fs::create_symlink("GONE", f.root.path() / "ZUZIROD.UDO");
       },
       3, "cannot read the hand-off batch ZUZIROD.UDO: No such file or directory"},
      {"LF line ends", batch("@Echo Off\nEcho ORB\nORBMaint.BAT  NODELIST.123 NODELIST.Z23\n"), 3,
       "a line does not end in CR LF"},
      {"a last line without its end", batch(Batch().substr(0, Batch().size() - 2)), 3,
       "a line does not end in CR LF"},
      {"two lines", batch("@Echo Off\r\nORBMaint.BAT  NODELIST.123 NODELIST.Z23\r\n"), 3,
       "it holds 2 lines, not 3"},
      {"another batch", batch("@Echo Off\r\nEcho hello\r\nCALL OTHER.BAT  A.1 B.2\r\n"), 3,
       "is not \"ORBMaint.BAT\" with two names"},
      {"a name with a folder", batch(run::HandoffBatch("..\\NODELIST.123", "NODELIST.Z23")), 3,
       "\"..\\NODELIST.123\" is not a file name without a folder"},
      {"a wildcard", batch(run::HandoffBatch("NODELIST.*", "NODELIST.Z23")), 3,
       "\"NODELIST.*\" is not a file name without a folder"},
      {"a third name", batch(run::HandoffBatch("NODELIST.123", "NODELIST.Z23 X")), 3,
       "with two names"},
      {"no settings file", remove("PROG/ORB.CFG"), 4, "ORB.CFG: File not found"},
      {"a short settings file",
       [](const testing::OrbFolder& f) { f.root.Put("PROG/ORB.CFG", "D:\\NL\\\r\n"); }, 4,
       "ORB.CFG: Input past end of file"},
      {"no maintenance program", remove("BIN/ORBMaint"), 6,
       "no maintenance program ORBMaint.BAT or ORBMaint"},
      {"a maintenance program that cannot be started",
       [](const testing::OrbFolder& f) { f.PutTool("ORBMaint", "#!/nonexistent/shell\n"); }, 6,
       "BIN/ORBMaint: No such file or directory; batch kept"},
      {"an unknown argument", [](const testing::OrbFolder&) {}, 2, "unknown argument: --sight",
       "--sight PROG"},
      {"a batch named as a claim", [](const testing::OrbFolder&) {}, 2,
       "--batch QUEUE/NET2.run: that name is the hand-off's own claim or lock",
       "--site PROG --batch QUEUE/NET2.run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::OrbFolder site;
    PutHandoffSite(site);
    c.change(site);
    const auto before = site.root.Snapshot();

    const testing::CommandResult result = RunHandoff(site, c.arguments);
    const std::string err = site.File("ERR").value_or("");
    EXPECT_EQ(result.exit_code, c.exit_code) << result.output << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(site.File("CALLS")) << "the program ran";
    auto after = site.root.Snapshot();
    after.erase("ERR");
    after.erase("ZUZIROD.LCK");  // the lock file stays, empty, whatever the run did
    EXPECT_EQ(after, before) << "a file changed";
  }
}

// A failing program keeps the batch, and the next run hands it on once the program succeeds.
TEST_F(Handoff, AFailingMaintenanceProgramKeepsTheBatch) {
  folder.root.Put("BIN/STATUS", "3");
  const testing::CommandResult failed = Run();
  EXPECT_EQ(failed.exit_code, 1) << failed.output << Err();
  EXPECT_NE(Err().find("failed (exit status 3); batch kept"), std::string::npos) << Err();
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), Batch());
  EXPECT_FALSE(folder.File("ZUZIROD.UDO.done"));
  EXPECT_FALSE(folder.File("ZUZIROD.RUN")) << "the claim was not given back";

  fs::remove(folder.root.path() / "BIN" / "STATUS");
  const testing::CommandResult succeeded = Run();
  EXPECT_EQ(succeeded.exit_code, 0) << succeeded.output << Err();
  const std::string call = Host("NL/NODELIST.123") + " " + Host("ARC/NODELIST.Z23") + "\n";
  EXPECT_EQ(Calls(), call + call);
  EXPECT_EQ(folder.File("RETRIES"), "none\nnone\n") << "a batch given back is no retry";
  EXPECT_FALSE(folder.File("ZUZIROD.UDO"));
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), Batch());
}

// The program of a first hand-off never sees ORB_HANDOFF_RETRY, even one the runner inherits.
TEST_F(Handoff, AFirstHandOffIsNoRetry) {
  const testing::CommandResult result = testing::RunCommand(
      folder.Command("ORB_HANDOFF_RETRY=1 exec orbmaint-run --site PROG 2>ERR"), 60s);
  ASSERT_EQ(result.exit_code, 0) << result.output << Err();
  EXPECT_EQ(folder.File("RETRIES"), "none\n");
  EXPECT_EQ(result.output.find("ORB_HANDOFF_RETRY"), std::string::npos) << result.output;
  EXPECT_EQ(folder.File("COPY"), "archive");
}

// A claim that a dead runner left (ZUZIROD.RUN, as it was renamed before its program started) is
// handed on again, said on standard output and flagged in the program's environment, before
// today's batch, which is handed on as a first hand-off. A retry that fails keeps the claim,
// and the batch waits behind it.
TEST_F(Handoff, AClaimLeftByADeadRunnerIsHandedOnAgainFlagged) {
  const std::string notice =
      "orbmaint-run: ZUZIROD.RUN was claimed by a runner that ended before marking it done; "
      "handing it on again with ORB_HANDOFF_RETRY=1\n";
  fs::rename(folder.root.path() / "ZUZIROD.UDO", folder.root.path() / "ZUZIROD.RUN");
  const std::string today = run::HandoffBatch("NODELIST.130", "NODELIST.Z30");
  PutHandoffFiles(folder, "NL/NODELIST.130", "ARC/NODELIST.Z30");
  folder.root.Put("ZUZIROD.UDO", today);
  folder.root.Put("BIN/STATUS", "3");

  const testing::CommandResult failed = Run();
  EXPECT_EQ(failed.exit_code, 1) << failed.output << Err();
  EXPECT_TRUE(failed.output.starts_with(notice)) << failed.output;
  EXPECT_NE(Err().find("failed (exit status 3); claim kept for the next run"), std::string::npos)
      << Err();
  EXPECT_NE(Err().find("ZUZIROD.UDO waits until ZUZIROD.RUN is handed on"), std::string::npos)
      << Err();
  EXPECT_EQ(folder.File("RETRIES"), "1\n");
  EXPECT_EQ(folder.File("ZUZIROD.RUN"), Batch());
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), today);

  fs::remove(folder.root.path() / "BIN" / "STATUS");
  const testing::CommandResult succeeded = Run();
  EXPECT_EQ(succeeded.exit_code, 0) << succeeded.output << Err();
  EXPECT_TRUE(succeeded.output.starts_with(notice)) << succeeded.output;
  EXPECT_EQ(Err(), "");
  const std::string retried = Host("NL/NODELIST.123") + " " + Host("ARC/NODELIST.Z23") + "\n";
  EXPECT_EQ(Calls(),
            retried + retried + Host("NL/NODELIST.130") + " " + Host("ARC/NODELIST.Z30") + "\n");
  EXPECT_EQ(folder.File("RETRIES"), "1\n1\nnone\n");
  EXPECT_FALSE(folder.File("ZUZIROD.RUN"));
  EXPECT_FALSE(folder.File("ZUZIROD.UDO"));
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), today);

  const testing::CommandResult idle = Run();
  EXPECT_EQ(idle.exit_code, 0) << idle.output << Err();
  EXPECT_EQ(idle.output, "orbmaint-run: no hand-off batch ZUZIROD.UDO: nothing to do\n");
}

// The shipped example program: without ORB_FILE_AREA it is not configured, and a hand-off that
// did nothing is not marked done; once the file area is set the same batch is handed on.
TEST_F(Handoff, TheExampleProgramUnconfiguredKeepsTheBatch) {
  fs::remove(folder.root.path() / "BIN" / "ORBMaint");
  fs::copy_file(fs::path(ORB_SOURCE_DIR) / "contrib" / "ORBMaint.example",
                folder.root.path() / "BIN" / "ORBMaint");
  folder.root.PutDirectory("FILES");

  const testing::CommandResult unset = Run();
  EXPECT_EQ(unset.exit_code, 1) << unset.output << Err();
  EXPECT_NE(Err().find("ORB_FILE_AREA is not set"), std::string::npos) << Err();
  EXPECT_EQ(folder.File("ZUZIROD.UDO"), Batch());
  EXPECT_FALSE(folder.File("ZUZIROD.UDO.done"));

  const testing::CommandResult set = testing::RunCommand(
      folder.Command("ORB_FILE_AREA=" + Host("FILES") + " exec orbmaint-run --site PROG 2>ERR"),
      60s);
  EXPECT_EQ(set.exit_code, 0) << set.output << Err();
  EXPECT_EQ(folder.File("FILES/NODELIST.Z23"), "archive");
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), Batch());
}

// The shipped example program started with the two paths, as orbmaint-run starts it, with a
// file area whose path holds a blank.
class ExampleProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::PutHandoffSite(folder);
    fs::copy_file(fs::path(ORB_SOURCE_DIR) / "contrib" / "ORBMaint.example",
                  folder.root.path() / "BIN" / "ORBMaint", fs::copy_options::overwrite_existing);
    folder.root.PutDirectory(kArea);
  }

  // A retry is a hand-off of a batch that an earlier runner started but did not finish.
  testing::CommandResult Run(bool retry = false) const {
    return testing::RunCommand(
        folder.Command("unset ORB_HANDOFF_RETRY ORB_ANNOUNCE ORB_ANNOUNCED; export ORB_FILE_AREA=" +
                       testing::ShellQuoted(folder.root.Host(kArea)) +
                       (retry ? " ORB_HANDOFF_RETRY=1" : "") + " && exec ORBMaint " +
                       testing::ShellQuoted(folder.root.Host("NL/NODELIST.123")) + " " +
                       testing::ShellQuoted(folder.root.Host("ARC/NODELIST.Z23")) + " 2>&1"),
        60s);
  }
  std::optional<std::string> InArea(const std::string& name) const {
    return folder.File(std::string(kArea) + "/" + name);
  }

  static constexpr const char* kArea = "FILE AREA";
  testing::OrbFolder folder;
};

// Every step that fails fails the program with a line that says which, leaving no temporary in
// the file area; a folder of the archive's name is neither replaced nor filled.
TEST_F(ExampleProgram, AFailedStepFailsItAndSaysWhich) {
  struct Case {
    const char* name;
    const char* folder_in_the_way;  // in the file area; nullptr: no file area at all
    const char* said;
  };
  const std::vector<Case> cases = {
      {"a folder of the archive's name", "NODELIST.Z23", "NODELIST.Z23 failed: it is a folder"},
      {"no file area", nullptr, "FILE AREA is not a folder"},
      {"a folder of the announcement's temporary name", "ANNOUNCE.TXT.part",
       "ANNOUNCE.TXT.part failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder.root.path() / kArea);
    if (c.folder_in_the_way != nullptr) {
      folder.root.Put(std::string(kArea) + "/" + c.folder_in_the_way + "/kept", "kept");
    }
    const testing::CommandResult run = Run();
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_FALSE(InArea(".NODELIST.Z23.part")) << run.output;
    if (c.folder_in_the_way != nullptr) {
      const fs::path kept = folder.root.path() / kArea / c.folder_in_the_way;
      EXPECT_EQ(std::distance(fs::directory_iterator(kept), fs::directory_iterator()), 1)
          << run.output;
    }
  }
}

// A retry copies the archive again, which is safe, but does not announce an archive announced
// before; a first hand-off, or a retry of another archive of the same name, announces.
TEST_F(ExampleProgram, ARetryCopiesAgainButAnnouncesOnce) {
  const testing::CommandResult first = Run();
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_EQ(InArea("NODELIST.Z23"), "archive");
  EXPECT_NE(InArea("ANNOUNCE.TXT").value_or("").find("as NODELIST.Z23."), std::string::npos);
  EXPECT_EQ(folder.Temporaries(), std::vector<std::string>{}) << first.output;

  // The announcement stands for a post made: what is there now must stay.
  folder.root.Put(std::string(kArea) + "/ANNOUNCE.TXT", "posted");
  fs::remove(folder.root.path() / kArea / "NODELIST.Z23");
  const testing::CommandResult retry = Run(true);
  ASSERT_EQ(retry.exit_code, 0) << retry.output;
  EXPECT_EQ(InArea("NODELIST.Z23"), "archive");
  EXPECT_EQ(InArea("ANNOUNCE.TXT"), "posted") << retry.output;
  EXPECT_NE(retry.output.find("not announced again"), std::string::npos) << retry.output;

  // The same name a year on is another archive.
  testing::PutHandoffFiles(folder, "NL/NODELIST.123", "ARC/NODELIST.Z23");
  folder.root.Put("ARC/NODELIST.Z23", "next year's archive");
  const testing::CommandResult other = Run(true);
  ASSERT_EQ(other.exit_code, 0) << other.output;
  EXPECT_EQ(InArea("NODELIST.Z23"), "next year's archive");
  EXPECT_NE(InArea("ANNOUNCE.TXT").value_or("").find("as NODELIST.Z23."), std::string::npos)
      << other.output;

  folder.root.Put(std::string(kArea) + "/ANNOUNCE.TXT", "posted");
  const testing::CommandResult again = Run();
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_NE(InArea("ANNOUNCE.TXT").value_or("").find("as NODELIST.Z23."), std::string::npos)
      << again.output;
}

// The shipped example program given a dead runner's claim of an archive it announced already:
// it copies the archive again and leaves the announcement as it was.
TEST_F(Handoff, TheExampleProgramAnnouncesARetriedArchiveOnce) {
  fs::remove(folder.root.path() / "BIN" / "ORBMaint");
  fs::copy_file(fs::path(ORB_SOURCE_DIR) / "contrib" / "ORBMaint.example",
                folder.root.path() / "BIN" / "ORBMaint");
  folder.root.PutDirectory("FILES");
  const std::string run = "ORB_FILE_AREA=" + Host("FILES") + " exec orbmaint-run --site PROG 2>ERR";
  const testing::CommandResult first = testing::RunCommand(folder.Command(run), 60s);
  ASSERT_EQ(first.exit_code, 0) << first.output << Err();
  const std::optional<std::string> announced = folder.File("FILES/ANNOUNCE.TXT");
  ASSERT_TRUE(announced);
  folder.root.Put("FILES/ANNOUNCE.TXT", *announced + "a reply of the first announcement\n");
  fs::remove(folder.root.path() / "FILES" / "NODELIST.Z23");
  fs::rename(folder.root.path() / "ZUZIROD.UDO.done", folder.root.path() / "ZUZIROD.RUN");

  const testing::CommandResult retried = testing::RunCommand(folder.Command(run), 60s);
  EXPECT_EQ(retried.exit_code, 0) << retried.output << Err();
  EXPECT_NE(retried.output.find("was announced before this retry"), std::string::npos)
      << retried.output;
  EXPECT_EQ(folder.File("FILES/NODELIST.Z23"), "archive");
  EXPECT_EQ(folder.File("FILES/ANNOUNCE.TXT"), *announced + "a reply of the first announcement\n");
  EXPECT_EQ(folder.File("ZUZIROD.UDO.done"), Batch());
}

}  // namespace
}  // namespace orb
