// pkzip: makes or updates a ZIP archive from a PKZIP command line.
//   pkzip [-a|-u|-f|-m|-mu|-mf] [-ex|-en|-ef|-es|-e0] archive file...
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orb::archivers {

// `arguments` are the words after the program's name. Returns the exit status (ArchiverStatus).
int RunPkzip(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace orb::archivers
