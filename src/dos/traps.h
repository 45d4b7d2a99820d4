// One armed trap at a time: a failure goes to the handler of the trap that is armed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dos/outcome.h"

namespace orb::dos {

enum class Trap { None, Configuration, UnrecoverableError, DirectoryCreation };

// The module a failure happened in, as the fatal stop names it.
enum class Module { Orb, FieldEditor, OptionSearch, FramedWindow };

// Where a failure happened. The address is made from the place in our sources that raised it,
// so the same step always reports the same location.
struct CodeLocation {
  Module module = Module::Orb;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  // The builtins, as default arguments, name the place of the outermost call.
  static CodeLocation Here(Module module = Module::Orb, const char* file = __builtin_FILE(),
                           unsigned line = __builtin_LINE());
};

struct Failure {
  int number = 0;
  CodeLocation location;
  // The host file and the system's answer ("/srv/fido/ORB.LOG: Permission denied"), for the
  // diagnostic line; empty when the failure is not a file's.
  std::string cause;
};

// Ends the program from where no step can return: the fatal stop, a key that can never come.
// Caught in the dispatch, so files close.
struct ProgramEnd {
  explicit ProgramEnd(Outcome end) : outcome(end) {}
  Outcome outcome;
};

class TrapDispatcher {
 public:
  // A handler returns to resume: the failed call then returns with no effect and its caller goes
  // on. A handler that ends the steps records their outcome (EndWith) and returns: from then on
  // every failure is passed over, while the steps, which look at ending() after each call that
  // can reach it, return. The fatal stop throws ProgramEnd.
  using Handler = std::function<void(const Failure&)>;

  // The fatal stop takes every failure that no trap takes; it must not return.
  explicit TrapDispatcher(Handler fatal_stop);

  void Arm(Trap trap) { armed_ = trap; }
  void SetHandler(Trap trap, Handler handler);
  bool handler_in_progress() const { return in_progress_; }

  // The outcome a handler has ended the steps with; until it is taken, no failure is trapped.
  void EndWith(Outcome outcome);
  bool ending() const { return ending_; }
  // The recorded outcome, and the traps work again.
  Outcome TakeEnd();

  void Raise(int number, CodeLocation where = CodeLocation::Here(), std::string cause = {});
  // A failure that no trap takes, whichever is armed: the fatal stop reports it, with its cause
  // on the diagnostic line, and the program ends.
  [[noreturn]] void Fail(int number, std::string cause, CodeLocation where = CodeLocation::Here());

 private:
  [[noreturn]] void Stop(const Failure& failure);

  Handler fatal_stop_;
  Handler configuration_;
  Handler unrecoverable_;
  Handler directory_creation_;
  Trap armed_ = Trap::None;
  bool in_progress_ = false;
  bool ending_ = false;
  Outcome end_ = Outcome::Failure;
};

}  // namespace orb::dos
