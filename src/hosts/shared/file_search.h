// The DOS searches of a host's file services, FindFirst and FindFiles, in one skeleton: the host
// resolves the name and lists its folder, the skeleton keeps DOS's rules of what is found.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "host/host.h"

namespace orb::hosts {

// One folder entry as its host describes it to a search.
struct SearchEntry {
  // Its name as the folder holds it, in code page 437; none when it has no such form.
  std::optional<std::string> dos_name;
  std::uint8_t attributes = 0;  // the DOS attribute byte
  bool device = false;          // a device, a FIFO or a socket: never found
  bool file = false;            // holds data: no folder, no device, no link that leads nowhere
};

// Takes one entry of a listing; false when the search has what it wants.
using SearchVisit = std::function<bool(const SearchEntry&)>;
// Hands `visit` the entries of the searched folder whose DOS names match an 8.3 pattern, in
// byte order of those names, until it returns false; an entry gone meanwhile is left out. A
// folder that cannot be read gives its failure, and no entry.
using SearchListing =
    std::function<host::DosError(std::string_view pattern, const SearchVisit& visit)>;

// A DOS name that a search is for, as its host resolved it.
struct SearchTarget {
  host::DosError error = host::kOk;  // of the resolution: with one, nothing else counts
  const dos::DosName& name;
  // What the last part names when it has no wildcards; none when nothing has that name.
  std::optional<SearchEntry> entry;
  SearchListing listing;  // of the folder that holds the last part
};

// FileServices::FindFirst: the attribute byte of the first entry that matches.
host::DosResult<std::uint8_t> FindFirstIn(const SearchTarget& target, std::uint8_t attributes);
// FileServices::FindFiles: the ordinary files that match, in byte order.
host::DosResult<std::vector<host::FoundFile>> FindFilesIn(const SearchTarget& target);

// The listing of a folder that its host reads by names of its own: `names` gives the ones that
// match a pattern, in byte order of their DOS names; `describe` says what one is, or nothing
// when it is gone.
template <typename HostName>
SearchListing ListingOf(
    std::function<host::DosResult<std::vector<HostName>>(std::string_view pattern)> names,
    std::function<std::optional<SearchEntry>(const HostName&)> describe) {
  return [names = std::move(names), describe = std::move(describe)](std::string_view pattern,
                                                                    const SearchVisit& visit) {
    const host::DosResult<std::vector<HostName>> matching = names(pattern);
    if (!matching.ok()) return matching.error;
    for (const HostName& name : matching.value) {
      const std::optional<SearchEntry> entry = describe(name);
      if (entry && !visit(*entry)) break;
    }
    return host::kOk;
  };
}

}  // namespace orb::hosts
