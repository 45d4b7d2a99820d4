#include "hosts/shared/file_search.h"

#include "dos/failures.h"

namespace orb::hosts {

namespace {

// DOS's system bit: Windows sets it, and a search leaves such a file out as it does a hidden one.
constexpr std::uint8_t kSystem = 0x04;

bool Hidden(const SearchEntry& entry) {
  return (entry.attributes & (host::attr::kHidden | kSystem)) != 0;
}

}  // namespace

host::DosResult<std::uint8_t> FindFirstIn(const SearchTarget& target, std::uint8_t attributes) {
  if (target.error != host::kOk) return {0, target.error};
  if (target.name.trailing_separator) return {0, dos::PATH_NOT_FOUND};
  if (target.name.components.empty()) return {0, dos::FILE_NOT_FOUND};  // a root has no entry
  const auto wanted = [attributes](const SearchEntry& found) {
    if (found.device) return false;
    if ((found.attributes & host::attr::kDirectory) && !(attributes & host::attr::kDirectory))
      return false;
    if (Hidden(found) && !(attributes & host::attr::kHidden)) return false;
    return true;
  };
  const std::string& pattern = target.name.components.back();
  if (!dos::HasWildcards(pattern)) {
    if (!target.entry || !wanted(*target.entry)) return {0, dos::FILE_NOT_FOUND};
    return {target.entry->attributes, host::kOk};
  }
  host::DosResult<std::uint8_t> first{0, dos::FILE_NOT_FOUND};
  const host::DosError error = target.listing(pattern, [&](const SearchEntry& found) {
    if (!wanted(found)) return true;
    first = {found.attributes, host::kOk};
    return false;
  });
  if (error != host::kOk) return {0, error};
  return first;
}

host::DosResult<std::vector<host::FoundFile>> FindFilesIn(const SearchTarget& target) {
  host::DosResult<std::vector<host::FoundFile>> result;
  // A folder that does not exist holds no file.
  if (target.error != host::kOk) {
    if (target.error != dos::PATH_NOT_FOUND) result.error = target.error;
    return result;
  }
  if (target.name.trailing_separator || target.name.components.empty()) return result;
  const auto take = [&result](const SearchEntry& found) {
    // The system sees the name in code page 437; one without that form it cannot name.
    if (found.file && !Hidden(found) && found.dos_name) {
      result.value.push_back({*found.dos_name, found.attributes});
    }
    return true;
  };
  const std::string& pattern = target.name.components.back();
  if (!dos::HasWildcards(pattern)) {
    if (target.entry) take(*target.entry);
    return result;
  }
  const host::DosError error = target.listing(pattern, take);
  if (error != host::kOk && error != dos::PATH_NOT_FOUND) result.error = error;
  return result;
}

}  // namespace orb::hosts
