/*
 * Turns a PKZIP command line into an ArchiverJob and a compression level, then lets RunArchiverJob
 * work on a book of ZIP entries and returns its status. The level goes to the book, not to the
 * job, since it matters only when Put makes an entry; loaded entries keep the data they came with.
 * Of several mode or level options the last one counts.
 */
#include "windows/pkzip_command.h"

#include <optional>
#include <string_view>
#include <utility>

#include "windows/archive_files.h"
#include "windows/archiver_run.h"
#include "windows/entry_book.h"
#include "windows/zip_format.h"

namespace orb::archivers {

namespace {

constexpr std::string_view kMe = "pkzip";
// zlib's levels for maximal, normal, fast and super fast compression, and none.
constexpr int kNormalLevel = 6;

class ZipBook final : public EntryBook<ZipEntry> {
 public:
  explicit ZipBook(int level) : level_(level) {}

  bool Load(std::string_view bytes, std::string& error) override {
    std::optional<std::vector<ZipEntry>> entries = ReadZip(bytes, error);
    if (!entries) return false;
    entries_ = std::move(*entries);
    return true;
  }

  std::string Put(const std::string& name, std::string_view content, DosStamp stamp) override {
    ZipEntry made = MakeZipEntry(name, content, stamp, level_);
    std::string stowage =
        Stowage(made.method == kZipDeflated ? "deflated" : "stored", made.size, made.data.size());
    // A new entry goes to the end, whatever its name; one that replaces an entry of the same name
    // takes over its position.
    Replace(std::move(made), false);
    return stowage;
  }

  std::optional<std::string> Bytes(std::string& error) const override {
    return WriteZip(entries_, error);
  }

 private:
  // Handed to MakeZipEntry for each file put in: 0 stores it, 1 to 9 deflate it.
  int level_;
};

}  // namespace

int RunPkzip(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ArchiverWords words = SplitArchiverWords(
      arguments, [](const std::string& word) { return KindOf(word) != PathKind::kMissing; });
  ArchiverJob job;
  job.me = kMe;
  job.largest_file = kZipLargestFile;
  int level = kNormalLevel;
  for (const std::string& option : words.options) {
    const std::string letters = OptionLetters(option);
    if (letters == "A") {
      job.mode = AddMode::kAdd;
    } else if (letters == "U" || letters == "MU") {
      job.mode = AddMode::kUpdate;
    } else if (letters == "F" || letters == "MF") {
      job.mode = AddMode::kFreshen;
    } else if (letters == "EX") {
      level = 9;
    } else if (letters == "EN") {
      level = kNormalLevel;
    } else if (letters == "EF") {
      level = 3;
    } else if (letters == "ES") {
      level = 1;
    } else if (letters == "E0") {
      level = 0;
    } else if (letters != "M") {
      err << kMe << ": option " << option << " has no counterpart here; skipped\n";
    }
    // Moving is only ever switched on here, so -m and then -a still moves. A plain -m leaves the
    // mode alone: -u with -m updates and moves, just as -mu does.
    if (letters == "M" || letters == "MU" || letters == "MF") job.move = true;
  }
  if (!words.archive || words.files.empty()) {
    err << "usage: " << kMe << " [-a|-u|-f|-m|-mu|-mf] [-ex|-en|-ef|-es|-e0] archive file...\n";
    return kArchiverUsage;
  }
  job.archive = WithDefaultExtension(*words.archive, ".ZIP");
  job.files = words.files;
  ZipBook book(level);
  return RunArchiverJob(job, book, out, err);
}

}  // namespace orb::archivers
