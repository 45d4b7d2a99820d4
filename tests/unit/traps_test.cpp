#include "dos/traps.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

#include "config/config_file.h"
#include "dos/failures.h"
#include "dos/fatal_stop.h"
#include "dos/report_number.h"
#include "fake_host.h"

namespace orb {
namespace {

struct Recorder {
  std::vector<std::pair<char, int>> seen;
  dos::TrapDispatcher traps{[this](const dos::Failure& f) { seen.push_back({'F', f.number}); }};
};

TEST(TrapDispatcher, NoTrapArmedGoesToTheFatalStop) {
  Recorder r;
  EXPECT_THROW(r.traps.Raise(dos::FILE_NOT_FOUND), dos::ProgramEnd);
  EXPECT_EQ(r.seen, (std::vector<std::pair<char, int>>{{'F', 53}}));
}

TEST(TrapDispatcher, TheArmedTrapsHandlerResumesOrTransfers) {
  struct Transfer {};
  Recorder r;
  r.traps.SetHandler(dos::Trap::UnrecoverableError, [&](const dos::Failure& f) {
    r.seen.push_back({'U', f.number});
    EXPECT_TRUE(r.traps.handler_in_progress());
    if (f.number != dos::FILE_NOT_FOUND) throw dos::ProgramEnd{dos::Outcome::Failure};
  });
  r.traps.SetHandler(dos::Trap::Configuration, [&](const dos::Failure& f) {
    r.seen.push_back({'C', f.number});
    throw Transfer{};
  });
  r.traps.Arm(dos::Trap::UnrecoverableError);
  r.traps.Raise(dos::FILE_NOT_FOUND);  // resumes: the caller goes on
  EXPECT_FALSE(r.traps.handler_in_progress());
  EXPECT_THROW(r.traps.Raise(dos::PATH_FILE_ACCESS_ERROR), dos::ProgramEnd);
  EXPECT_FALSE(r.traps.handler_in_progress());

  r.traps.Arm(dos::Trap::Configuration);  // arming replaces the trap armed before
  EXPECT_THROW(r.traps.Raise(dos::INPUT_PAST_END), Transfer);
  EXPECT_EQ(r.seen, (std::vector<std::pair<char, int>>{{'U', 53}, {'U', 75}, {'C', 62}}));
}

// A handler that ends the steps records their outcome: the failures of the steps on their way
// out are passed over, neither trapped again nor a fatal stop, until the outcome is taken.
TEST(TrapDispatcher, AnEndRecordedByAHandlerPassesOverTheFailuresUntilTaken) {
  Recorder r;
  r.traps.SetHandler(dos::Trap::Configuration, [&](const dos::Failure& f) {
    r.seen.push_back({'C', f.number});
    r.traps.EndWith(dos::Outcome::SetupWanted);
  });
  r.traps.Arm(dos::Trap::Configuration);
  r.traps.Raise(dos::INPUT_PAST_END);
  EXPECT_TRUE(r.traps.ending());
  r.traps.Raise(dos::FILE_NOT_FOUND);
  r.traps.Arm(dos::Trap::None);
  r.traps.Raise(dos::PATH_FILE_ACCESS_ERROR);
  EXPECT_EQ(r.seen, (std::vector<std::pair<char, int>>{{'C', 62}}));

  EXPECT_EQ(r.traps.TakeEnd(), dos::Outcome::SetupWanted);
  EXPECT_FALSE(r.traps.ending());
  EXPECT_THROW(r.traps.Raise(dos::PATH_FILE_ACCESS_ERROR), dos::ProgramEnd);
  EXPECT_EQ(r.seen, (std::vector<std::pair<char, int>>{{'C', 62}, {'F', 75}}));
}

TEST(TrapDispatcher, AFailureInsideAHandlerIsNotTrapped) {
  Recorder r;
  r.traps.SetHandler(dos::Trap::UnrecoverableError, [&](const dos::Failure& f) {
    r.seen.push_back({'U', f.number});
    r.traps.Raise(dos::DISK_FULL);  // the handler's own write fails
  });
  r.traps.Arm(dos::Trap::UnrecoverableError);
  EXPECT_THROW(r.traps.Raise(dos::PATH_FILE_ACCESS_ERROR), dos::ProgramEnd);
  EXPECT_EQ(r.seen, (std::vector<std::pair<char, int>>{{'U', 75}, {'F', 61}}));
}

TEST(TrapDispatcher, AnArmedTrapWithoutAHandlerIsAFatalStop) {
  Recorder r;
  r.traps.Arm(dos::Trap::DirectoryCreation);
  EXPECT_THROW(r.traps.Raise(dos::PATH_NOT_FOUND), dos::ProgramEnd);
  EXPECT_EQ(r.seen, (std::vector<std::pair<char, int>>{{'F', 76}}));
}

// The address comes from the place that raises: the same step always reports the same one.
TEST(CodeLocation, IsThePlaceOfTheRaisingCall) {
  std::vector<dos::Failure> raised;
  dos::TrapDispatcher traps{[&](const dos::Failure& f) { raised.push_back(f); }};
  const int step_line = __LINE__ + 1;
  const auto raise_here = [&] { EXPECT_THROW(traps.Raise(dos::FILE_NOT_FOUND), dos::ProgramEnd); };
  raise_here();
  raise_here();
  const int line = __LINE__ + 1;
  EXPECT_THROW(traps.Raise(dos::FILE_NOT_FOUND), dos::ProgramEnd);
  ASSERT_EQ(raised.size(), 3u);
  EXPECT_EQ(raised[0].location.segment, raised[1].location.segment);
  EXPECT_EQ(raised[0].location.offset, raised[1].location.offset);
  // The caller's line in this file, not a line of the dispatcher's header.
  EXPECT_EQ(raised[2].location.offset, line);
  EXPECT_EQ(raised[2].location.segment, raised[0].location.segment);
  EXPECT_EQ(raised[0].location.offset, step_line);
  EXPECT_EQ(dos::CodeLocation::Here(dos::Module::FieldEditor).module, dos::Module::FieldEditor);
}

// Every checkout and build folder gives the same address: only the name within the sources
// counts, however the compiler was given it.
TEST(CodeLocation, TheSegmentComesFromTheNameWithinTheSources) {
  const char* const names[] = {
      "src/log/traps.cpp",
      "/home/sysop/orb/src/log/traps.cpp",
      "/home/sysop/src/orb-2/src/log/traps.cpp",  // a "src" above the checkout
      "../src/log/traps.cpp",
      "C:\\ORB\\src\\log\\traps.cpp",
  };
  for (const char* name : names) {
    const dos::CodeLocation at = dos::CodeLocation::Here(dos::Module::Orb, name, 0x1E);
    EXPECT_EQ(dos::FatalStopReport({dos::PATH_FILE_ACCESS_ERROR, at, {}}),
              "\r\nPath/File access error in line 0 of module ORB5E    at address 30A5:001E\r\n")
        << name;
  }
  // Names outside the sources are kept whole; a folder merely ending in "src" is not the top.
  EXPECT_NE(dos::CodeLocation::Here(dos::Module::Orb, "/a/traps.cpp", 1).segment,
            dos::CodeLocation::Here(dos::Module::Orb, "/b/traps.cpp", 1).segment);
  EXPECT_NE(dos::CodeLocation::Here(dos::Module::Orb, "/x/mysrc/log/traps.cpp", 1).segment,
            dos::CodeLocation::Here(dos::Module::Orb, "src/log/traps.cpp", 1).segment);
}

TEST(CodeLocation, ARaiseInTheSystemsSourcesIsNamedWithinTheSources) {
  testing::FakeHost fake;
  std::vector<dos::Failure> raised;
  dos::TrapDispatcher traps{[&](const dos::Failure& f) { raised.push_back(f); }};
  dos::DosFiles files{fake.files, traps};
  host::FileHandle open_file = host::kNoHandle;
  EXPECT_THROW(config::ReadConfig(files, "D:\\NONE.CFG", open_file), dos::ProgramEnd);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].number, dos::FILE_NOT_FOUND);
  EXPECT_EQ(raised[0].location.segment, 0x0A4C);  // "src/config/config_file.cpp"
  EXPECT_EQ(raised[0].location.segment,
            dos::CodeLocation::Here(dos::Module::Orb, "src/config/config_file.cpp", 1).segment);
}

// The keys typed before the report are thrown away after the pause, so that only a key pressed
// after it ends the wait; with a redirected stream nothing waits at all.
TEST(FatalStop, DiscardsTheKeysTypedAheadBeforeItWaits) {
  struct Case {
    bool input_redirected, output_redirected;
    std::vector<std::tuple<int, int, int>> seen;  // pauses, flushes, waits as each wait begins
    int flushes;
  };
  const Case cases[] = {
      {false, false, {{1, 0, 0}, {1, 1, 1}}, 1},
      {true, false, {}, 0},
      {false, true, {}, 0},
  };
  for (const Case& c : cases) {
    testing::FakeHost fake;
    fake.streams.input_redirected = c.input_redirected;
    fake.streams.output_redirected = c.output_redirected;
    std::vector<std::tuple<int, int, int>> seen;
    fake.keyboard.on_wait = [&] {
      seen.emplace_back(fake.keyboard.pauses, fake.keyboard.flushes, fake.keyboard.waits);
    };
    text::Console console{fake.video, fake.display};
    dos::FatalStop(console, fake.keyboard, fake.streams,
                   {dos::DISK_FULL, {dos::Module::Orb, 1, 2}, {}});
    EXPECT_EQ(seen, c.seen) << c.input_redirected << c.output_redirected;
    EXPECT_EQ(fake.keyboard.flushes, c.flushes);
    // The line of our own goes to the host, which keeps it off the screen's terminal itself.
    EXPECT_EQ(fake.streams.diagnostics, std::vector<std::string>{"orb: Disk full (failure 61)"});
  }
}

TEST(Failures, NumbersHaveTheirStandardTexts) {
  EXPECT_EQ(dos::FailureText(5), "Illegal function call");
  EXPECT_EQ(dos::FailureText(53), "File not found");
  EXPECT_EQ(dos::FailureText(62), "Input past end of file");
  EXPECT_EQ(dos::FailureText(64), "Bad file name");
  EXPECT_EQ(dos::FailureText(75), "Path/File access error");
  EXPECT_EQ(dos::FailureText(76), "Path not found");
  EXPECT_EQ(dos::FailureText(61), "Disk full");
  EXPECT_EQ(dos::FailureText(99), "Unprintable error");
}

TEST(ReportNumber, PutsABlankOrTheSignInFrontAndABlankBehind) {
  constexpr long kLeast = std::numeric_limits<long>::min();
  constexpr long kMost = std::numeric_limits<long>::max();
  const std::pair<long, std::string> cases[] = {
      {0, " 0 "},
      {75, " 75 "},
      {-1, "-1 "},
      {kMost, " " + std::to_string(kMost) + " "},
      {kLeast, std::to_string(kLeast) + " "},  // the one number whose negation does not fit
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(dos::ReportNumber(number), text) << number;
}

TEST(FatalStopReport, NamesTheFailureAndItsPlace) {
  dos::Failure in_orb{dos::PATH_FILE_ACCESS_ERROR, {dos::Module::Orb, 0x1A2B, 0x00C4}, {}};
  EXPECT_EQ(dos::FatalStopReport(in_orb),
            "\r\nPath/File access error in line 0 of module ORB5E    at address 1A2B:00C4\r\n");
  dos::Failure in_editor{
      dos::ILLEGAL_FUNCTION_CALL, {dos::Module::FieldEditor, 0x0001, 0xFFFF}, {}};
  EXPECT_EQ(dos::FatalStopReport(in_editor),
            "\r\nIllegal function call in module SINPUT   at address 0001:FFFF\r\n");
  EXPECT_EQ(dos::FatalStopReport({42, {dos::Module::FramedWindow, 0, 0}, {}}),
            "\r\nUnprintable error in module WINDMAN  at address 0000:0000\r\n");
}

// The line beside the screen names the host file and the system's answer when the failure was a
// file's, and the failure's own text when not.
TEST(FatalStop, DiagnosticLineNamesTheCauseAndTheFailure) {
  const dos::CodeLocation at{dos::Module::Orb, 0, 0};
  EXPECT_EQ(dos::DiagnosticLine(
                {dos::PATH_FILE_ACCESS_ERROR, at, "/srv/fido/ORB.LOG: Permission denied"}),
            "orb: /srv/fido/ORB.LOG: Permission denied (failure 75)");
  EXPECT_EQ(dos::DiagnosticLine({dos::ILLEGAL_FUNCTION_CALL, at, {}}),
            "orb: Illegal function call (failure 5)");
}

}  // namespace
}  // namespace orb
