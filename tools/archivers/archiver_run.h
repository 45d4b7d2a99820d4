// What pkzip and pkpak share: the reading of a PKZIP or PKPAK command line and the making of the
// archive from the files it names. Each format sits behind ArchiveBook; the disk is reached only
// through archive_files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/archive_files.h"
#include "archivers/byte_source.h"
#include "archivers/dos_stamp.h"

namespace orb::archivers {

// The exit statuses both archivers give, as doc/architecture.md lists them.
enum ArchiverStatus {
  kArchiverDone = 0,
  kArchiverFailed = 1,        // the archive could not be read, written or replaced, or names a
                              // folder
  kArchiverUsage = 2,         // no archive or no file named
  kArchiverBadArchive = 3,    // the archive that is there is none of this format
  kArchiverNothingDone = 12,  // nothing stored, and no file found or no archive there
};

// A command line split into its options (each word as written), the archive and the files.
struct ArchiverWords {
  std::vector<std::string> options;
  std::optional<std::string> archive;
  std::vector<std::string> files;
};

// The words up to the first that is no option are options: a word starting with "-", or with
// "/" when it holds no further "/" and no "." and `names_file` says it names no file, so that
// "/ex" is a switch and "/home/fido/NODELIST.123" a path.
ArchiverWords SplitArchiverWords(const std::vector<std::string>& words,
                                 const std::function<bool(const std::string&)>& names_file);

// An option's letters upper-cased, without the "-" or "/" in front: "EX" for "/ex".
std::string OptionLetters(std::string_view option);

// Whether an archive argument names a folder by its form alone ("/", "ARC/", "..", "D:"),
// before an extension would make a file of it there.
bool NamesAFolder(std::string_view archive);

// A name with ".ZIP" or ".ARC" added when it has no extension.
std::string WithDefaultExtension(std::string archive, std::string_view extension);

// How a file is stored, for the line that reports it: the method's word and how much smaller
// the stored bytes are than the file, in whole percent ("deflated 70%").
std::string Stowage(std::string_view method, std::uint64_t size, std::uint64_t stored);

enum class AddMode {
  kAdd,      // every file, in place of an entry of its name
  kUpdate,   // new files, and files newer than their entry
  kFreshen,  // only files newer than their entry
};

// Whether a file with the stamp `file` goes into the archive, where `entry` is the stamp of the
// entry of its name (the oldest, of several), if there is one.
bool ShouldStore(AddMode mode, std::optional<DosStamp> entry, DosStamp file);

// One format's entries while the archive is made.
class ArchiveBook {
 public:
  virtual ~ArchiveBook() = default;
  // Takes the entries of the archive that is there, each checked by unpacking it where the
  // format's reader can; false, with the reason, for an archive that is damaged or of another
  // kind. The archive stays open until Write has copied the entries it keeps.
  virtual bool Load(ByteSource& archive, std::string& error) = 0;
  // The stamp of the entry of that name, whatever its case; of the oldest when the name is there
  // more than once.
  virtual std::optional<DosStamp> StampOf(std::string_view name) const = 0;
  // Stores the file as the one entry of its name, in place of the first (any others of the name
  // go), or as a new one; says how it is stored ("deflated 70%"). The file's bytes are handed
  // over, so that they can be let go early.
  virtual std::string Put(const std::string& name, std::string content, DosStamp stamp) = 0;
  // Gives the whole archive to `write`; false, with the reason, when the format cannot hold it,
  // and with no reason when `write` failed.
  virtual bool Write(const ByteWriter& write, std::string& error) const = 0;
};

struct ArchiverJob {
  std::string_view me;             // the program's name, in front of every report
  std::string archive;             // the extension already added
  std::vector<std::string> files;  // as named, wildcards not yet expanded
  AddMode mode = AddMode::kAdd;
  bool move = false;             // removes each file once the archive holds it
  std::size_t longest_name = 0;  // of an entry; 0 for no limit
  std::uint64_t largest_file = 0;
};

// Makes or updates the archive: an existing archive is read a piece at a time and refused, left
// as it is, when it is damaged; it is replaced whole only once the new one is written and synced,
// and left as it was when nothing changes in it. Reports go to `err`, one line per stored file to
// `out`. Returns an ArchiverStatus.
int RunArchiverJob(const ArchiverJob& job, ArchiveBook& book, std::ostream& out, std::ostream& err);

}  // namespace orb::archivers
