// Starting a program file without a shell, as every program of this host starts one.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orb::posix {

struct StartedProgram {
  enum class Failed { kNothing, kPipe, kFork, kExec };
  pid_t pid = -1;                    // the child, once started
  Failed failed = Failed::kNothing;  // otherwise the step that failed
  int error = 0;                     // and its errno
};

// Starts `program` with `arguments` (the first is its own name) and our environment. A file the
// system cannot execute itself (a script without "#!") is run by /bin/sh, as a POSIX shell runs
// it: the file with the same arguments, never a command line. `input` and `output`, unless -1,
// become the child's standard input and its standard output and error; otherwise it has ours.
// The child takes SIGPIPE at its default and no blocked signal. Returns once the exec is done,
// or failed: a child whose exec failed has been waited for.
StartedProgram StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            int input = -1, int output = -1);

// The wait status of the started child, once it has ended.
int WaitForProgram(pid_t pid);

}  // namespace orb::posix
