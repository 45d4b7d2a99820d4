// How a file becomes an ARC entry and back: stored, packed, squeezed, crunched or squashed,
// the smallest of them for a new entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "archivers/arc_format.h"

namespace orb::archivers {

// Squashing is PKARC's own method, which ARC before 6 cannot read; -OC (crunch) leaves it out.
enum class ArcChoice { kUpToCrunching, kUpToSquashing };

// A file as a new entry in the smallest of the methods the choice allows; the earlier method
// of two that come out alike. `name` has at most kArcLongestName characters, and the file at
// most kArcLargestFile bytes.
ArcEntry MakeArcEntry(std::string name, std::string_view content, DosStamp stamp,
                      ArcChoice choice = ArcChoice::kUpToCrunching);

// Whether the entry of the archive unpacks to its size and CRC, unpacked a piece at a time;
// false, with the reason in `error`, when it does not. An entry of a method this reader does
// not know (ARC 4's crunching, 5 to 7) is true, with `unchecked` set.
bool CheckArcEntry(ByteSource& archive, const ArcEntry& entry, bool& unchecked, std::string& error);

// The file an entry holds, checked against its size and CRC; nothing, with the reason in
// `error`, when it is damaged. An entry of a method this reader does not know (ARC 4's
// crunching, 5 to 7) gives nothing and an empty `error`.
std::optional<std::string> ExpandArcEntry(const ArcEntry& entry, std::string& error);

}  // namespace orb::archivers
