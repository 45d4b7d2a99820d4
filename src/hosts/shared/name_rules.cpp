#include "hosts/shared/name_rules.h"

#include "dos/failures.h"

namespace orb::platform {

DosError OneFileError(const DosName& name, bool is_root, DosError wildcard_error) {
  if (name.trailing_separator) return PATH_NOT_FOUND;
  if (is_root) return PATH_FILE_ACCESS_ERROR;
  if (HasWildcards(name.components.back())) return wildcard_error;
  return kOk;
}

Deletion DeletionOf(DosError resolved, const DosName& name, bool is_root, bool found) {
  // A deletion in a directory that does not exist simply matches nothing.
  if (resolved != kOk) return {resolved == PATH_NOT_FOUND ? FILE_NOT_FOUND : resolved};
  if (name.trailing_separator || is_root) return {FILE_NOT_FOUND};
  if (HasWildcards(name.components.back())) return {kOk, true};
  return {found ? kOk : FILE_NOT_FOUND};
}

}  // namespace orb::platform
