#include "hosts/posix/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>
#include "dos/dos_names.h"

namespace orb::posix {

namespace {

// The process that made a temporary file, read from its name (".orb-<pid>-<16 hex>.tmp");
// nothing for a name of any other form.
std::optional<pid_t> TemporaryOwner(std::string_view name) {
  constexpr std::string_view kPrefix = ".orb-";
  constexpr std::string_view kSuffix = ".tmp";
  constexpr std::size_t kRandomDigits = 16;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9) return std::nullopt;
  const std::string_view random = name.substr(dash + 1);
  if (random.size() != kRandomDigits || !std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      })) {
    return std::nullopt;
  }
  pid_t owner = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    owner = owner * 10 + (c - '0');
  }
  if (owner <= 0) return std::nullopt;
  return owner;
}

}  // namespace

TemporaryFiles::TemporaryFiles() : random_(std::random_device{}()) {}

// Left by a run or a save that was killed. Only regular files of our own name form go; a folder
// that cannot be read to its end loses none.
bool TemporaryFiles::RemoveStale(const std::string& directory, const FolderDescriptor* held) {
  std::vector<std::string> stale;
  const host::DosError listed = ForEachEntry(
      directory,
      [&](std::string_view name) {
        const std::optional<pid_t> owner = TemporaryOwner(name);
        if (owner && *owner != getpid() && kill(*owner, 0) != 0 && errno == ESRCH) {
          stale.emplace_back(name);
        }
        return true;
      },
      held);
  if (listed != host::kOk) return false;
  for (const std::string& name : stale) {
    const NameAt at = InFolder(directory, held, name);
    struct stat status {};
    if (fstatat(at.folder, at.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode)) {
      unlinkat(at.folder, at.c_str(), 0);
    }
  }
  return !stale.empty();
}

int TemporaryFiles::Make(FilePlace& place) {
  // A name already taken is simply drawn again; O_EXCL makes the check and the creation one step.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, ".orb-%ld-%016llx.tmp", static_cast<long>(getpid()),
                  static_cast<unsigned long long>(random_()));
    place.leaf = name;
    const int fd = OpenRetrying(place.At(), O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0 && errno == EEXIST) continue;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// Its owner and group where this process may give them (root may; anyone may give a group of
// their own). A read-only file is never replaced, and its mode would make the new file one that
// could not be removed.
void TemporaryFiles::TakeOverModeAndOwner(int fd, const NameAt& replaced) {
  struct stat status {};
  if (fstatat(replaced.folder, replaced.c_str(), &status, 0) != 0 || !S_ISREG(status.st_mode)) {
    return;
  }
  if ((status.st_mode & S_IWUSR) == 0) return;
  if (fchown(fd, status.st_uid, status.st_gid) != 0)
    fchown(fd, static_cast<uid_t>(-1), status.st_gid);
  fchmod(fd, status.st_mode & 0777);
}

std::string TemporaryFiles::DosName(std::string_view dos_target, std::string_view leaf) {
  std::string dos_name(dos::DirectoryPart(dos_target));
  dos_name += leaf;
  return dos_name;
}

void TemporaryFiles::Add(const std::string& dos_name, const FilePlace& place, const FileId& id) {
  ids_.insert(id);
  by_dos_name_[dos_name] = {place, id};
}

const TemporaryFiles::Temporary* TemporaryFiles::Find(std::string_view dos_name) const {
  const auto found = by_dos_name_.find(dos_name);
  return found == by_dos_name_.end() ? nullptr : &found->second;
}

bool TemporaryFiles::Forget(const FileId& id) {
  std::erase_if(by_dos_name_, [&](const auto& temporary) { return temporary.second.id == id; });
  return ids_.erase(id) > 0;
}

}  // namespace orb::posix
