// Whether an archive holds a nodelist whole: read back by the program itself, since any
// archiver may stand in for the two it names and none of them is trusted to say.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "run/old_file_cleanup.h"

namespace orb::run {

// True when the archive of that kind reads back whole, records a file of the nodelist's name
// (ignoring case), and every file it records of that name has the nodelist's size and CRC. Asked of
// the host directly: a file that cannot be read answers false, and is no failure of the run.
bool HoldsNodelist(host::FileServices& files, ArchiverKind kind, std::string_view archive_full_name,
                   std::string_view nodelist_full_name, std::string_view nodelist_file_name);

// The bytes of a whole file; none when it cannot be opened or read to its end. Never fails.
std::optional<std::string> ReadWholeFile(host::FileServices& files, std::string_view name);

}  // namespace orb::run
