/*
 * Sorts a resolved DOS name into an error or leave to go on; the root is ruled out before the last
 * component is read, because a root has none.
 */
#include "hosts/shared/name_rules.h"

#include "dos/failures.h"

namespace orb::hosts {

host::DosError OneFileError(const dos::DosName& name, bool is_root, host::DosError wildcard_error) {
  if (name.trailing_separator) return dos::PATH_NOT_FOUND;
  if (is_root) return dos::PATH_FILE_ACCESS_ERROR;
  if (dos::HasWildcards(name.components.back())) return wildcard_error;
  return host::kOk;
}

Deletion DeletionOf(host::DosError resolved, const dos::DosName& name, bool is_root, bool found) {
  // A deletion in a directory that does not exist simply matches nothing.
  if (resolved != host::kOk)
    return {resolved == dos::PATH_NOT_FOUND ? dos::FILE_NOT_FOUND : resolved};
  if (name.trailing_separator || is_root) return {dos::FILE_NOT_FOUND};
  // `found` is not consulted for wildcards: a pattern is accepted here even if no file matches.
  if (dos::HasWildcards(name.components.back())) return {host::kOk, true};
  return {found ? host::kOk : dos::FILE_NOT_FOUND};
}

}  // namespace orb::hosts
