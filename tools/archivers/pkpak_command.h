// pkpak: makes or updates an ARC archive from a PKPAK command line.
//   pkpak [-oc] [-a|-u|-f|-m] archive file...
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orb::archivers {

// `arguments` are the words after the program's name. Returns the exit status (ArchiverStatus).
int RunPkpak(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace orb::archivers
