#include "hosts/posix/folder_watches.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

namespace orb::posix {

namespace {

// What every change is made through on this machine, and so reported: a disk or memory of its
// own. A network file system, FUSE or an overlay may be changed where this kernel does not see.
bool ReportsEveryChange(int fd) {
  struct statfs system {};
  if (fstatfs(fd, &system) != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case MSDOS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// The names in the folder, and the folder itself moved or gone. No event an entry may have of
// its own (IN_ATTRIB among them): a watch asking for one makes the kernel mark every entry of the
// folder it holds in memory, a million of them in a hub's inbound, and an entry's attributes are
// asked of the host at every lookup anyway.
constexpr std::uint32_t kReported = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatches::~FolderWatches() {
  if (fd_ >= 0) close(fd_);
}

int FolderWatches::Watch(int folder_fd) {
  if (!enabled_ || folder_fd < 0 || !ReportsEveryChange(folder_fd)) return -1;
  if (fd_ < 0) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return -1;  // tried again at the next watch: a limit may have eased
  }
  // The folder the descriptor stands for, whatever its path is now.
  const std::string path = "/proc/self/fd/" + std::to_string(folder_fd);
  const int descriptor = inotify_add_watch(fd_, path.c_str(), kReported);
  if (descriptor < 0) return -1;
  std::size_t place = 0;
  while (place < made_.size() && made_[place].descriptor >= 0) ++place;
  if (place == made_.size()) made_.emplace_back();
  // A folder watched already shares the host's watch; reports before this one are not its.
  made_[place] = {descriptor, false};
  return static_cast<int>(place);
}

void FolderWatches::Release(int watch) {
  if (watch < 0 || static_cast<std::size_t>(watch) >= made_.size()) return;
  const int descriptor = made_[static_cast<std::size_t>(watch)].descriptor;
  made_[static_cast<std::size_t>(watch)] = {};
  // A folder watched twice shares the host's watch: its removal is reported (IN_IGNORED), and
  // the other is taken as changed.
  if (descriptor >= 0) inotify_rm_watch(fd_, descriptor);
}

bool FolderWatches::Changed(int watch) {
  if (watch < 0 || static_cast<std::size_t>(watch) >= made_.size()) return true;
  Check();
  return made_[static_cast<std::size_t>(watch)].changed;
}

void FolderWatches::Check() {
  if (fd_ < 0) return;
  // Taken before the read: what happened up to this moment has been reported.
  clock_gettime(CLOCK_REALTIME, &checked_at_);
  alignas(inotify_event) char reports[4096];
  for (;;) {
    const ssize_t got = read(fd_, reports, sizeof reports);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Nothing more to tell (EAGAIN); any other failure tells nothing, and so is taken for a
      // change of everything watched.
      if (got < 0 && errno != EAGAIN) {
        for (Made& made : made_) made.changed = true;
      }
      return;
    }
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      inotify_event report{};
      std::memcpy(&report, reports + at, sizeof report);
      at += sizeof report + report.len;
      for (Made& made : made_) {
        // Reports lost to an overflowing queue may have been of any folder.
        if (made.descriptor == report.wd || (report.mask & IN_Q_OVERFLOW) != 0) {
          made.changed = true;
        }
      }
    }
    // Room left for the largest report: the queue held no more.
    if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof reports) {
      return;
    }
  }
}

}  // namespace orb::posix
