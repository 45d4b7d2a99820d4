#include "config/setup_form.h"

namespace orb {

// The form needs the text screen kit, which this build does not have yet; say so plainly.
void SetupForm(ProgramContext& context) {
  context.host.plain_console.Write("ORB: the setup form is not built yet; create " +
                                   context.config_path + " by hand (five lines, CR LF).\r\n");
}

}  // namespace orb
