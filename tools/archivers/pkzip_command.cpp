/*
 * Turns a PKZIP command line into an ArchiverJob and runs it over a book of ZIP entries. The
 * options settle the job's mode and move flag and the book's deflate level; RunArchiverJob then
 * gets both. The book loads an old archive's entries, puts new ones among them and writes the
 * result, reading from the old archive again if one was loaded.
 */
#include "archivers/pkzip_command.h"

#include <optional>
#include <string_view>
#include <utility>

#include "archivers/archive_files.h"
#include "archivers/archiver_run.h"
#include "archivers/entry_book.h"
#include "archivers/zip_format.h"

namespace orb::archivers {

namespace {

constexpr std::string_view kMe = "pkzip";
class ZipBook final : public EntryBook<ZipEntry> {
 public:
  explicit ZipBook(std::optional<DeflateLevel> level) : level_(level) {}

  // An entry that does not unpack to its size and CRC makes the archive one to leave alone. The
  // entries are kept as they are, comments and extra fields with them, as is the archive's
  // comment.
  bool Load(ByteSource& archive, std::string& error) override {
    std::optional<ZipDirectory> read = ReadZipDirectory(archive, error);
    if (!read) return false;
    for (const ZipEntry& entry : read->entries) {
      bool unchecked = false;
      if (!CheckZipEntry(archive, entry, unchecked, error)) return false;
    }
    entries_ = std::move(read->entries);
    comment_ = std::move(read->comment);
    // Only the pointer is kept, so the source must outlive the book's last Write. The members are
    // set after every entry has passed, so a failed Load leaves the book as it was.
    old_ = &archive;
    return true;
  }

  std::string Put(const std::string& name, std::string content, DosStamp stamp) override {
    ZipEntry made = MakeZipEntry(name, std::move(content), stamp, level_);
    // Worked out before Replace, which moves the entry and its data away.
    std::string stowage =
        Stowage(made.method == kZipDeflated ? "deflated" : "stored", made.size, made.data.size());
    // A new name goes at the end, since ZIP entries are not kept in name order here; a known name
    // keeps its place.
    Replace(std::move(made), false);
    return stowage;
  }

  bool Write(const ByteWriter& write, std::string& error) const override {
    return WriteZip(entries_, old_, comment_, write, error);
  }

 private:
  // Without a value after -e0, otherwise the level for entries made by Put; loaded entries are not
  // affected.
  std::optional<DeflateLevel> level_;
  std::string comment_;
  // Null until a Load succeeds, and Write passes it on as it is.
  ByteSource* old_ = nullptr;
};

}  // namespace

int RunPkzip(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const ArchiverWords words = SplitArchiverWords(
      arguments, [](const std::string& word) { return KindOf(word) != PathKind::kMissing; });
  ArchiverJob job;
  job.me = kMe;
  job.largest_file = kZipLargestFile;
  std::optional<DeflateLevel> level = DeflateLevel::kNormal;
  // Options are taken left to right and the last of a kind wins: "-ex -es" ends at kSuperFast.
  // Mode and level are independent of each other.
  for (const std::string& option : words.options) {
    const std::string letters = OptionLetters(option);
    if (letters == "A") {
      job.mode = AddMode::kAdd;
    } else if (letters == "U" || letters == "MU") {
      job.mode = AddMode::kUpdate;
    } else if (letters == "F" || letters == "MF") {
      job.mode = AddMode::kFreshen;
    } else if (letters == "EX") {
      level = DeflateLevel::kMaximum;
    } else if (letters == "EN") {
      level = DeflateLevel::kNormal;
    } else if (letters == "EF") {
      level = DeflateLevel::kFast;
    } else if (letters == "ES") {
      level = DeflateLevel::kSuperFast;
    } else if (letters == "E0") {
      level = std::nullopt;
    } else if (letters != "M") {
      err << kMe << ": option " << option << " has no counterpart here; skipped\n";
    }
    // Nothing turns moving off again, so "-m -a" adds and still moves, while "-mu" sets both the
    // update mode and the move.
    if (letters == "M" || letters == "MU" || letters == "MF") job.move = true;
  }
  if (!words.archive || words.files.empty()) {
    err << "usage: " << kMe << " [-a|-u|-f|-m|-mu|-mf] [-ex|-en|-ef|-es|-e0] archive file...\n";
    return kArchiverUsage;
  }
  if (NamesAFolder(*words.archive)) {
    err << kMe << ": " << *words.archive << " is a folder, not an archive\n";
    return kArchiverFailed;
  }
  job.archive = WithDefaultExtension(*words.archive, ".ZIP");
  job.files = words.files;
  ZipBook book(level);
  return RunArchiverJob(job, book, out, err);
}

}  // namespace orb::archivers
