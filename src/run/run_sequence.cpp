#include "run/run_sequence.h"

namespace orb {

// The run needs the console and the archiver runner, which this build does not have yet; say
// so plainly.
void RunSequence(ProgramContext& context) {
  context.host.plain_console.Write("ORB: the nodelist run is not built yet.\r\n");
}

}  // namespace orb
