#include "config/setup_form.h"

namespace orb {

// The form needs the screen kit's windows and field editor, which this build does not have yet;
// say so plainly.
void SetupForm(ProgramContext& context) {
  context.console.Color(7, 0);
  context.console.Print("ORB: the setup form is not built yet; create " + context.config_path);
  context.console.Print("     by hand: five lines, each ended by CR LF.");
}

}  // namespace orb
