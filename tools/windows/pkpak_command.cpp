/*
 * Turns a PKPAK command line into an ArchiverJob and passes it, with a book of ARC entries, to
 * RunArchiverJob, whose status it returns. The book fills its entry list from an archive's bytes,
 * replaces or inserts one entry for each Put, and turns the list back into bytes at the end.
 * Options are read before the check for an archive and files, so notes on skipped options can come
 * ahead of the usage text.
 */
#include "windows/pkpak_command.h"

#include <optional>
#include <string_view>
#include <utility>

#include "windows/arc_format.h"
#include "windows/archive_files.h"
#include "windows/archiver_run.h"
#include "windows/entry_book.h"

namespace orb::archivers {

namespace {

constexpr std::string_view kMe = "pkpak";

// ARC keeps its entries in name order, and a new entry goes where its name belongs.
class ArcBook final : public EntryBook<ArcEntry> {
 public:
  bool Load(std::string_view bytes, std::string& error) override {
    std::optional<std::vector<ArcEntry>> entries = ReadArc(bytes, error);
    if (!entries) return false;
    entries_ = std::move(*entries);
    return true;
  }

  std::string Put(const std::string& name, std::string_view content, DosStamp stamp) override {
    ArcEntry made = MakeArcEntry(name, content, stamp);
    // The text must be built before Replace, because the entry and its data are moved into the
    // book there.
    std::string stowage =
        Stowage(made.method == kArcPacked ? "packed" : "stored", made.size, made.data.size());
    Replace(std::move(made), true);
    return stowage;
  }

  std::optional<std::string> Bytes(std::string& /*error*/) const override {
    return WriteArc(entries_);
  }
};

}  // namespace

int RunPkpak(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ArchiverWords words = SplitArchiverWords(
      arguments, [](const std::string& word) { return KindOf(word) != PathKind::kMissing; });
  ArchiverJob job;
  job.me = kMe;
  job.longest_name = kArcLongestName;
  job.largest_file = kArcLargestFile;
  for (const std::string& option : words.options) {
    const std::string letters = OptionLetters(option);
    if (letters == "A" || letters == "M") {
      job.mode = AddMode::kAdd;
    } else if (letters == "U") {
      job.mode = AddMode::kUpdate;
    } else if (letters == "F") {
      job.mode = AddMode::kFreshen;
    } else if (letters != "OC") {
      // -OC asks for crunching rather than squashing; each file is packed or stored here.
      err << kMe << ": option " << option << " has no counterpart here; skipped\n";
    }
    // The last mode option also settles moving: -m and then -a ends as a plain add, while -oc
    // leaves an earlier -m in force.
    if (letters == "A" || letters == "U" || letters == "F" || letters == "M") {
      job.move = letters == "M";
    }
  }
  if (!words.archive || words.files.empty()) {
    err << "usage: " << kMe << " [-oc] [-a|-u|-f|-m] archive file...\n";
    return kArchiverUsage;
  }
  job.archive = WithDefaultExtension(*words.archive, ".ARC");
  job.files = words.files;
  ArcBook book;
  return RunArchiverJob(job, book, out, err);
}

}  // namespace orb::archivers
