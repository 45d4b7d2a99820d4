// The part of an ArchiveBook that both formats share: their entries in archive order, found by
// name whatever its case.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "archivers/archiver_run.h"
#include "dos/dos_names.h"

namespace orb::archivers {

// `Entry` has a `name` and a `stamp`.
template <class Entry>
class EntryBook : public ArchiveBook {
 public:
  std::optional<DosStamp> StampOf(std::string_view name) const final {
    const auto entry = Find(name);
    if (entry == entries_.end()) return std::nullopt;
    return entry->stamp;
  }

 protected:
  // Puts the entry in place of the one of its name; a new entry goes at the end, or, `in_order`,
  // before the first entry whose upper-cased name sorts after its own.
  void Replace(Entry made, bool in_order) {
    const auto entry = Find(made.name);
    if (entry != entries_.end()) {
      entries_[static_cast<std::size_t>(entry - entries_.begin())] = std::move(made);
      return;
    }
    auto position = entries_.end();
    if (in_order) {
      const std::string upper = dos::UpperCase(made.name);
      position = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& other) {
        return dos::UpperCase(other.name) > upper;
      });
    }
    entries_.insert(position, std::move(made));
  }

  std::vector<Entry> entries_;

 private:
  typename std::vector<Entry>::const_iterator Find(std::string_view name) const {
    return std::find_if(entries_.begin(), entries_.end(), [name](const Entry& entry) {
      return dos::EqualsIgnoringCase(entry.name, name);
    });
  }
};

}  // namespace orb::archivers
