#include <cerrno>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/Run.h"
#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/Outcome.h"
#include "platform/OutputBuffer.h"
#include "platform/Terminal.h"

namespace {

/// The process's exit status: here alone the run's end becomes an int.
int exitCode(platform::ExitStatus status) {
  return static_cast<int>(status);
}

}  // namespace

#ifdef _WIN32
// The wide command line (-municode): arguments in any script, in UTF-8 from here on.
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  // Before anything is opened: a slot file must never become standard output or error.
  bool closed[3] = {};
  if (!platform::openClosedStandardDescriptors(closed).has_value()) {
    return exitCode(platform::ExitStatus::StoreOrOutputFailed);
  }
  std::ios::sync_with_stdio(false);
  const platform::ProcessEnvironment environment;
  // Standard output keeps the error of its first failed write, for the report at the end. A
  // terminal shows a save's texts as text, and no byte of theirs drives it; a file or a pipe
  // gets the exact bytes.
  platform::OutputBuffer outputBuffer(1, platform::displayOf(1));
  std::ostream out(&outputBuffer);
  // The error stream likewise, written at once as std::cerr is, when it is a display: its
  // messages echo paths and arguments.
  const platform::Display errorDisplay = platform::displayOf(2);
  platform::OutputBuffer errorBuffer(2, errorDisplay);
  std::ostream shownErrors(&errorBuffer);
  shownErrors.setf(std::ios::unitbuf);
  std::ostream& err = errorDisplay == platform::Display::None ? std::cerr : shownErrors;
  if (closed[1]) {
    // Nothing the run would print can arrive: it fails as its first write would, before it
    // opens or changes a file.
    platform::ErrorReporter(out, err).reportError("skry", EBADF);
    return exitCode(platform::ExitStatus::StoreOrOutputFailed);
  }
  std::vector<std::string> arguments;
  try {
    arguments = platform::programArguments(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began: nothing is opened yet.
    platform::ErrorReporter(out, err).reportError("skry", ENOMEM);
    return exitCode(platform::ExitStatus::Refused);
  }
  cli::Run run(out, err, environment);
  return exitCode(run.execute(std::move(arguments)));
}
