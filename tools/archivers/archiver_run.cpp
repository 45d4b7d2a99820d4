/*
 * Reads the command line's words and carries out one archiver job. RunArchiverJob checks and loads
 * the old archive, passes each named file through Admissible and ReadWholeFile into the book, and
 * then has the book written once through ReplaceWholeFile. Until that write the changes exist only
 * in the book, so an early return leaves the disk as it was. Files to be moved are removed last,
 * when the new archive is in place.
 */
#include "archivers/archiver_run.h"

#include <memory>
#include <utility>

#include "archivers/archive_files.h"
#include "dos/dos_names.h"

namespace orb::archivers {

namespace {

bool IsOption(const std::string& word, const std::function<bool(const std::string&)>& names_file) {
  // A lone "-" is an option, while a lone "/" or an empty word is not.
  if (word.size() < 2) return word == "-";
  if (word[0] == '-') return true;
  if (word[0] != '/') return false;
  // The search starts after the leading "/", and `names_file` is asked only about words whose form
  // could be a switch.
  return word.find_first_of("/.", 1) == std::string::npos && !names_file(word);
}

// The name an entry is stored under: the file's name without its folders or drive.
std::string NameWithoutFolders(std::string_view path) {
  return std::string(path.substr(dos::DirectoryPart(path).size()));
}

// One file named on the command line, as it is about to be stored.
struct Stored {
  std::string path;
  std::string name;
};

// Whether the file goes into the archive; reports to `err` why a file is left out.
bool Admissible(const ArchiverJob& job, const ArchiveBook& book, const Stored& file,
                std::ostream& err, DosStamp& stamp) {
  const PathKind kind = KindOf(file.path);
  if (kind == PathKind::kMissing) {
    err << job.me << ": " << file.path << " not found; skipped\n";
    return false;
  }
  if (kind != PathKind::kFile) {
    err << job.me << ": " << file.path << " is not a file; skipped\n";
    return false;
  }
  // A limit of 0 means that names may have any length.
  if (job.longest_name != 0 && file.name.size() > job.longest_name) {
    err << job.me << ": " << file.name << " is longer than the " << job.longest_name
        << " characters an entry holds; skipped\n";
    return false;
  }
  // An unknown size does not keep the file out here; if it cannot be read, the caller finds out
  // when it reads it.
  const std::optional<std::uint64_t> size = FileSize(file.path);
  if (size && *size > job.largest_file) {
    err << job.me << ": " << file.path << " is larger than an entry holds; skipped\n";
    return false;
  }
  const std::optional<DosStamp> changed = ModificationStamp(file.path);
  if (!changed) {
    err << job.me << ": " << file.path << " has no time to read; skipped\n";
    return false;
  }
  stamp = *changed;
  // A file that the mode leaves out gets no report, unlike the cases above.
  return ShouldStore(job.mode, book.StampOf(file.name), stamp);
}

}  // namespace

ArchiverWords SplitArchiverWords(const std::vector<std::string>& words,
                                 const std::function<bool(const std::string&)>& names_file) {
  ArchiverWords split;
  std::size_t at = 0;
  // Stops at the first word that is no option, so a later word with "-" is a file: "-a X -b" gives
  // the option "-a", the archive "X" and the file "-b".
  for (; at < words.size() && IsOption(words[at], names_file); ++at) {
    split.options.push_back(words[at]);
  }
  if (at < words.size()) split.archive = words[at++];
  split.files.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
  return split;
}

std::string OptionLetters(std::string_view option) {
  // An empty option is cut at 0, since substr throws for a start past the end.
  return dos::UpperCase(option.substr(option.empty() ? 0 : 1));
}

std::string WithDefaultExtension(std::string archive, std::string_view extension) {
  // Only the last part counts, so a dot in a folder's name does not pass for an extension. A name
  // that ends in a dot is kept as it is.
  if (NameWithoutFolders(archive).find('.') == std::string::npos) archive += extension;
  return archive;
}

std::string Stowage(std::string_view method, std::uint64_t size, std::uint64_t stored) {
  const std::uint64_t percent =
      size == 0 || stored >= size ? 0 : ((size - stored) * 100 + size / 2) / size;
  return std::string(method) + " " + std::to_string(percent) + "%";
}

// Newer means strictly newer, so a file with the same stamp as its entry is not stored again by
// kUpdate or kFreshen.
bool ShouldStore(AddMode mode, std::optional<DosStamp> entry, DosStamp file) {
  switch (mode) {
    case AddMode::kAdd:
      return true;
    case AddMode::kUpdate:
      return !entry || file.Ordinal() > entry->Ordinal();
    case AddMode::kFreshen:
      return entry && file.Ordinal() > entry->Ordinal();
  }
  return false;
}

bool NamesAFolder(std::string_view archive) {
  const std::string name = NameWithoutFolders(archive);
  return name.empty() || name == "." || name == "..";
}

// Problems with the archive end the job with a status, while a problem with one file only skips
// that file.
int RunArchiverJob(const ArchiverJob& job, ArchiveBook& book, std::ostream& out,
                   std::ostream& err) {
  const PathKind archive_kind = KindOf(job.archive);
  if (archive_kind == PathKind::kFolder) {
    err << job.me << ": " << job.archive << " is a folder, not an archive\n";
    return kArchiverFailed;
  }
  if (archive_kind == PathKind::kOther) {
    err << job.me << ": " << job.archive << " is not a file\n";
    return kArchiverFailed;
  }
  // An empty file is what an archiver killed before its first write leaves: no archive yet.
  const bool had_archive = archive_kind == PathKind::kFile && FileSize(job.archive).value_or(0) > 0;
  // Asked of an empty file too, which is not loaded but would still be replaced.
  if (archive_kind == PathKind::kFile && IsReadOnly(job.archive)) {
    err << job.me << ": " << job.archive << " is read-only\n";
    return kArchiverFailed;
  }
  // Lives past Load, because the book may copy from it until Write is done.
  std::unique_ptr<ByteSource> old;
  if (had_archive) {
    std::string error;
    old = OpenForReading(job.archive, error);
    if (!old) {
      err << job.me << ": " << job.archive << " " << error << "\n";
      return kArchiverFailed;
    }
    if (!book.Load(*old, error)) {
      err << job.me << ": " << job.archive << " " << error << "; left as it is\n";
      return kArchiverBadArchive;
    }
  }

  // Holds each file put into the book, whether or not the job moves files; when it stays empty, no
  // archive is written.
  std::vector<std::string> moved;
  bool any_found = false;
  for (const std::string& named : job.files) {
    const std::vector<std::string> paths = MatchingFiles(named);
    // Only a pattern can come back empty. A plain name comes back as itself and is reported by
    // Admissible if missing.
    if (paths.empty()) err << job.me << ": no file matches " << named << "\n";
    for (const std::string& path : paths) {
      const Stored file{.path = path, .name = NameWithoutFolders(path)};
      DosStamp stamp;
      // Asked before Put, which makes an entry of that name in any case.
      const bool had_entry = book.StampOf(file.name).has_value();
      // Set before the file is judged, so that one left out as not newer still counts as found.
      if (KindOf(file.path) == PathKind::kFile) any_found = true;
      if (!Admissible(job, book, file, err, stamp)) continue;
      std::string error;
      std::optional<std::string> content = ReadWholeFile(file.path, error);
      if (!content) {
        err << job.me << ": " << file.path << " " << error << "; skipped\n";
        continue;
      }
      const std::string stowage = book.Put(file.name, std::move(*content), stamp);
      out << (had_entry ? "updating: " : "  adding: ") << file.name << " (" << stowage << ")\n";
      moved.push_back(file.path);
    }
  }
  if (moved.empty()) {
    // Files that the archive already holds as they are leave it as it was, and that is done.
    if (any_found && had_archive) return kArchiverDone;
    err << job.me << ": nothing to do\n";
    return kArchiverNothingDone;
  }

  RemoveStaleTemporaries(job.archive);
  std::string error;
  // Kept apart from `error`, which ReplaceWholeFile fills with a reason of its own when the
  // writing fails.
  std::string format_error;
  const bool replaced = ReplaceWholeFile(
      job.archive,
      [&](const ByteWriter& write) {
        const bool written = book.Write(write, format_error);
        // The old archive is closed before the new one is renamed over it: Windows renames
        // nothing over a file that is open. The book has copied what it keeps from it.
        old.reset();
        return written;
      },
      error);
  if (!replaced) {
    // The format's reason, or else the host's.
    const std::string reason = format_error.empty() ? error : format_error;
    err << job.me << ": " << job.archive << " " << reason
        << (archive_kind == PathKind::kFile ? "; left as it was" : "") << "\n";
    return kArchiverFailed;
  }
  int status = kArchiverDone;
  // Reached only with the new archive in place, so a failed write costs no source file. One file
  // that cannot be removed changes the status but does not stop the rest.
  if (job.move) {
    for (const std::string& path : moved) {
      if (!RemoveFile(path, error)) {
        err << job.me << ": " << path << " is in the archive but cannot be removed: " << error
            << "\n";
        status = kArchiverFailed;
      }
    }
  }
  return status;
}

}  // namespace orb::archivers
