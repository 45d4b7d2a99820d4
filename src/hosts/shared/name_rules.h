// What a resolved DOS name may stand for, by the rules both hosts keep after finding its folders.
#pragma once

#include "dos/dos_names.h"
#include "host/host.h"

namespace orb::hosts {

// A name that must stand for one file: kOk, or PATH_NOT_FOUND for a trailing separator,
// PATH_FILE_ACCESS_ERROR for a root (a directory, never a file), `wildcard_error` for wildcards.
host::DosError OneFileError(const dos::DosName& name, bool is_root, host::DosError wildcard_error);

// What a deletion's name stands for once resolved.
struct Deletion {
  // FILE_NOT_FOUND when it can match nothing (a folder that is not there, a trailing separator,
  // a root, one name that nothing has); another failure of the resolution as it is.
  host::DosError refused = host::kOk;
  bool pattern = false;  // wildcards: every file that matches; otherwise the one file named
};

// `resolved` is how its resolution ended, `found` whether its last part names an entry.
Deletion DeletionOf(host::DosError resolved, const dos::DosName& name, bool is_root, bool found);

}  // namespace orb::hosts
