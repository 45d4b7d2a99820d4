// The part of an ArchiveBook that both formats share: their entries in archive order, found by
// name whatever its case.
#pragma once

#include <algorithm>
#include <iterator>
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
  // Of the oldest entry of the name: the file replaces them all, so it is newer than the
  // archive's copy when it is newer than any of them.
  std::optional<DosStamp> StampOf(std::string_view name) const final {
    std::optional<DosStamp> oldest;
    for (const Entry& entry : entries_) {
      if (!dos::EqualsIgnoringCase(entry.name, name)) continue;
      if (!oldest || entry.stamp.Ordinal() < oldest->Ordinal()) oldest = entry.stamp;
    }
    return oldest;
  }

 protected:
  // Puts the entry in place of the first of its name and drops any later ones of that name, so
  // that the archive holds the name once; a new entry goes at the end, or, `in_order`, before
  // the first entry whose upper-cased name sorts after its own.
  void Replace(Entry made, bool in_order) {
    const auto same_name = [&made](const Entry& entry) {
      return dos::EqualsIgnoringCase(entry.name, made.name);
    };
    const auto first = std::find_if(entries_.begin(), entries_.end(), same_name);
    if (first != entries_.end()) {
      entries_.erase(std::remove_if(std::next(first), entries_.end(), same_name), entries_.end());
      *first = std::move(made);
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
};

}  // namespace orb::archivers
