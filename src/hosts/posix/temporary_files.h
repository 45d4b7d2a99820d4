// The hidden files that a save writes before it renames them over the files they replace: their
// names, their creation, the removal of those that a killed run left behind, and which of them
// this process still has.
#pragma once

#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "hosts/posix/host_folders.h"

namespace orb::posix {

class TemporaryFiles {
 public:
  TemporaryFiles();

  // Removes the program's own temporary files in `directory` (through `held` when it is there)
  // whose process has ended; true when one went.
  static bool RemoveStale(const std::string& directory, const FolderDescriptor* held);

  // Creates a new hidden file in the folder of `place`, open for reading and writing: its
  // descriptor, with `place.leaf` its name; -1 with errno set when none could be made.
  int Make(FilePlace& place);

  // The new file of a save takes the mode and owner of the file `replaced` that it replaces.
  static void TakeOverModeAndOwner(int fd, const NameAt& replaced);

  // The DOS name of the temporary file `leaf` made for `dos_target`: in the target's folder.
  static std::string DosName(std::string_view dos_target, std::string_view leaf);

  // Where a temporary file was made and which file it is.
  struct Temporary {
    FilePlace place;
    FileId id;
  };
  // Notes a file made by Make under the DOS name given for it.
  void Add(const std::string& dos_name, const FilePlace& place, const FileId& id);
  bool Contains(const FileId& id) const { return ids_.contains(id); }
  // The temporary file of that DOS name; nullptr when there is none.
  const Temporary* Find(std::string_view dos_name) const;
  // The file is no temporary of ours any more; true when it was one.
  bool Forget(const FileId& id);

 private:
  // Files made by Make: hidden, yet their owner may delete them by name.
  std::set<FileId> ids_;
  std::map<std::string, Temporary, std::less<>> by_dos_name_;
  std::mt19937_64 random_;
};

}  // namespace orb::posix
