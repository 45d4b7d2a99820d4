#include "dos/traps.h"

#include <utility>

namespace orb::dos {

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// The name of a source file from the top folder of the sources on ("src/log/traps.cpp"),
// whatever folder the sources were checked out to and however the compiler was given the
// name. A name without a "src" folder is kept whole. Either slash separates folders.
std::string_view SourceName(std::string_view file) {
  constexpr std::string_view kTop = "src";
  for (std::size_t at = file.size(); at-- > 0;) {
    if (!IsSeparator(file[at]) || at < kTop.size()) continue;
    const std::size_t start = at - kTop.size();
    if (file.substr(start, kTop.size()) != kTop) continue;
    if (start == 0 || IsSeparator(file[start - 1])) return file.substr(start);
  }
  return file;
}

}  // namespace

CodeLocation CodeLocation::Here(Module module, const char* file, unsigned line) {
  // A small stable hash of the source file's name gives the segment, the line gives the offset.
  std::uint16_t segment = 0x1000;
  for (const char c : SourceName(file)) {
    const char byte = IsSeparator(c) ? '/' : c;
    segment = static_cast<std::uint16_t>(segment * 31u + static_cast<unsigned char>(byte));
  }
  return CodeLocation{module, segment, static_cast<std::uint16_t>(line)};
}

TrapDispatcher::TrapDispatcher(Handler fatal_stop) : fatal_stop_(std::move(fatal_stop)) {}

void TrapDispatcher::SetHandler(Trap trap, Handler handler) {
  switch (trap) {
    case Trap::Configuration:
      configuration_ = std::move(handler);
      break;
    case Trap::UnrecoverableError:
      unrecoverable_ = std::move(handler);
      break;
    case Trap::DirectoryCreation:
      directory_creation_ = std::move(handler);
      break;
    case Trap::None:
      break;
  }
}

void TrapDispatcher::Stop(const Failure& failure) {
  in_progress_ = true;
  if (fatal_stop_) fatal_stop_(failure);
  throw ProgramEnd{Outcome::Failure};
}

void TrapDispatcher::EndWith(Outcome outcome) {
  end_ = outcome;
  ending_ = true;
}

Outcome TrapDispatcher::TakeEnd() {
  ending_ = false;
  return end_;
}

void TrapDispatcher::Fail(int number, std::string cause, CodeLocation where) {
  Stop(Failure{number, where, std::move(cause)});
}

void TrapDispatcher::Raise(int number, CodeLocation where, std::string cause) {
  // The steps are on their way out with the recorded outcome: the failed call has no effect.
  if (ending_) return;
  const Failure failure{number, where, std::move(cause)};
  const Handler* handler = nullptr;
  switch (armed_) {
    case Trap::Configuration:
      handler = &configuration_;
      break;
    case Trap::UnrecoverableError:
      handler = &unrecoverable_;
      break;
    case Trap::DirectoryCreation:
      handler = &directory_creation_;
      break;
    case Trap::None:
      break;
  }
  // A failure inside a handler, or with no trap armed, is not trapped.
  if (in_progress_ || handler == nullptr || !*handler) Stop(failure);

  struct InProgress {
    bool& flag;
    explicit InProgress(bool& f) : flag(f) { flag = true; }
    ~InProgress() { flag = false; }
  } in_progress(in_progress_);
  // A copy, so that a handler may arm traps or replace handlers while it runs.
  const Handler run = *handler;
  run(failure);
}

}  // namespace orb::dos
