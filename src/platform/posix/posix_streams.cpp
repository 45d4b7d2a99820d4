/*
 * A stream counts as redirected when its descriptor is not a terminal.
 */
#include "platform/posix/posix_streams.h"

#include <unistd.h>

namespace orb::platform {

bool PosixStreams::InputRedirected() { return isatty(STDIN_FILENO) == 0; }

bool PosixStreams::OutputRedirected() { return isatty(STDOUT_FILENO) == 0; }

}  // namespace orb::platform
