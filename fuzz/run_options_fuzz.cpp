// The whole program on a fake host, with arbitrary bytes as its command line and no keys: the
// options are handled up to reading the configuration and beyond. The runner only records, so
// no command is ever started. Whatever the line holds, the run ends with a status of the
// exit-status table, starts no command but the archiver, leaves the settings as they were and
// writes only its own files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "current_directory.h"
#include "dos/exit_status.h"
#include "fake_host.h"
#include "fuzz_check.h"
#include "run/archive_step.h"
#include "start/program_start.h"

namespace {

std::string Settings(std::string_view name, std::string_view type) {
  auto pad = [](std::string_view text, std::size_t width) {
    std::string padded(text);
    padded.resize(width, ' ');
    return padded + "\r\n";
  };
  return pad("D:\\NL\\", 40) + pad("D:\\ARC\\", 40) + pad(name, 8) + pad(type, 3) + pad("", 30);
}

bool EndsInLineEnd(const std::string& text) {
  return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orb::testing::FakeHost fake;
  const orb::testing::TempFolder& folder = fake.folder;
  // 5 January 1995 is day 5: a short way back to day 1.
  fake.clock.rtc_date = {0x19, 0x95, 0x01, 0x05, false};
  fake.clock.now = {1995, 1, 5, 6, 30, 0, 0};
  fake.process.program_path = "D:\\PROG\\ORB";
  fake.process.command_line.assign(reinterpret_cast<const char*>(data), size);
  folder.Put("PROG/ORB.CFG", Settings("NODELIST", "ZIP"));
  folder.Put("PROG/ARC.CFG", Settings("NODEDIFF", "ARC"));
  folder.Put("NL/NODELIST.005", "today");
  folder.Put("NL/NODELIST.002", "old");
  folder.Put("NL/NODEDIFF.004", "yesterday");
  folder.Put("ARC/NODELIST.Z02", "old archive");
  const auto before = folder.Snapshot();

  int status = -1;
  {
    const orb::testing::CurrentDirectory inside(folder.path());
    status = orb::start::RunProgram(fake.host);
  }
  // One of the table's ends; the fake host's archiver makes no file, so a run that got as far
  // ends without an archive.
  using orb::dos::ExitStatus;
  using orb::dos::StatusCode;
  FUZZ_CHECK(status == orb::dos::StatusCode(orb::dos::ExitStatus::Done) ||
             status == orb::dos::StatusCode(orb::dos::ExitStatus::NoNodelist) ||
             status == orb::dos::StatusCode(orb::dos::ExitStatus::NoArchive) ||
             status == orb::dos::StatusCode(orb::dos::ExitStatus::Configuration) ||
             status == orb::dos::StatusCode(orb::dos::ExitStatus::UnreadableNodelist) ||
             status == orb::dos::StatusCode(orb::dos::ExitStatus::Failure));

  FUZZ_CHECK(fake.runner.commands.size() <= 1);
  for (const std::string& command : fake.runner.commands) {
    FUZZ_CHECK(command.rfind("PKZIP ", 0) == 0 || command.rfind("PKPAK ", 0) == 0);
    FUZZ_CHECK(command.size() <= orb::run::COMMAND_LINE_MAX);
  }

  const auto after = folder.Snapshot();
  for (const auto& [name, bytes] : after) {
    if (name == "ZUZIROD.UDO") {
      FUZZ_CHECK(bytes.rfind("@Echo Off\r\n", 0) == 0 && EndsInLineEnd(bytes));
    } else if (name == "PROG/ORB.LOG") {
      FUZZ_CHECK(EndsInLineEnd(bytes));
    } else if (name == "ZUZIROD.LCK") {
      FUZZ_CHECK(bytes.empty());  // the hand-off's lock file holds nothing
    } else {
      // Nothing else is made or changed; the old nodelists and archives may go.
      const auto old = before.find(name);
      FUZZ_CHECK(old != before.end() && old->second == bytes);
    }
  }
  // The settings and today's nodelist always stay.
  for (const char* kept : {"PROG/ORB.CFG", "PROG/ARC.CFG", "NL/NODELIST.005"}) {
    FUZZ_CHECK(after.contains(kept));
  }
  return 0;
}
