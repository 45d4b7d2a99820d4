#include "archivers/pkpak_command.h"

#include <optional>
#include <string_view>
#include <utility>

#include "archivers/arc_format.h"
#include "archivers/arc_methods.h"
#include "archivers/archive_files.h"
#include "archivers/archiver_run.h"
#include "archivers/entry_book.h"

namespace orb::archivers {

namespace {

constexpr std::string_view kMe = "pkpak";

// ARC keeps its entries in name order, and a new entry goes where its name belongs.
class ArcBook final : public EntryBook<ArcEntry> {
 public:
  explicit ArcBook(ArcChoice choice) : choice_(choice) {}

  // An entry that does not unpack to its size and CRC makes the archive one to leave alone;
  // the others are kept as they are.
  bool Load(ByteSource& archive, std::string& error) override {
    std::optional<std::vector<ArcEntry>> entries = ReadArcDirectory(archive, error);
    if (!entries) return false;
    for (const ArcEntry& entry : *entries) {
      bool unchecked = false;
      if (!CheckArcEntry(archive, entry, unchecked, error)) return false;
    }
    entries_ = std::move(*entries);
    old_ = &archive;
    return true;
  }

  std::string Put(const std::string& name, std::string content, DosStamp stamp) override {
    ArcEntry made = MakeArcEntry(name, content, stamp, choice_);
    std::string stowage = Stowage(MethodWord(made.method), made.size, made.data.size());
    Replace(std::move(made), true);
    return stowage;
  }

  // Every archive fits the format: only `write` can fail, and it knows why.
  bool Write(const ByteWriter& write, std::string& /*error*/) const override {
    return WriteArc(entries_, old_, write);
  }

 private:
  static std::string_view MethodWord(std::uint8_t method) {
    switch (method) {
      case kArcPacked:
        return "packed";
      case kArcSqueezed:
        return "squeezed";
      case kArcCrunched:
        return "crunched";
      case kArcSquashed:
        return "squashed";
      default:
        return "stored";
    }
  }

  ArcChoice choice_;
  ByteSource* old_ = nullptr;
};

}  // namespace

int RunPkpak(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ArchiverWords words = SplitArchiverWords(
      arguments, [](const std::string& word) { return KindOf(word) != PathKind::kMissing; });
  ArchiverJob job;
  job.me = kMe;
  job.longest_name = kArcLongestName;
  job.largest_file = kArcLargestFile;
  ArcChoice choice = ArcChoice::kUpToSquashing;
  for (const std::string& option : words.options) {
    const std::string letters = OptionLetters(option);
    if (letters == "A" || letters == "M") {
      job.mode = AddMode::kAdd;
    } else if (letters == "U") {
      job.mode = AddMode::kUpdate;
    } else if (letters == "F") {
      job.mode = AddMode::kFreshen;
    } else if (letters == "OC") {
      // Crunching rather than squashing, as ARC 5 reads it.
      choice = ArcChoice::kUpToCrunching;
    } else {
      err << kMe << ": option " << option << " has no counterpart here; skipped\n";
    }
    if (letters == "A" || letters == "U" || letters == "F" || letters == "M") {
      job.move = letters == "M";
    }
  }
  if (!words.archive || words.files.empty()) {
    err << "usage: " << kMe << " [-oc] [-a|-u|-f|-m] archive file...\n";
    return kArchiverUsage;
  }
  if (NamesAFolder(*words.archive)) {
    err << kMe << ": " << *words.archive << " is a folder, not an archive\n";
    return kArchiverFailed;
  }
  job.archive = WithDefaultExtension(*words.archive, ".ARC");
  job.files = words.files;
  ArcBook book(choice);
  return RunArchiverJob(job, book, out, err);
}

}  // namespace orb::archivers
