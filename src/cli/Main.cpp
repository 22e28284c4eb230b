#include <cerrno>
#include <iostream>

#include "cli/Run.h"
#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/OutputBuffer.h"

int main(int argc, char** argv) {
  // Before anything is opened: a slot file must never become standard output or error.
  bool closed[3] = {};
  if (!platform::openClosedStandardDescriptors(closed)) return 4;
  std::ios::sync_with_stdio(false);
  const platform::ProcessEnvironment environment;
  // Standard output keeps the error of its first failed write, for the report at the end.
  platform::OutputBuffer outputBuffer(1);
  std::ostream out(&outputBuffer);
  if (closed[1]) {
    // Nothing the run would print can arrive: it fails as its first write would, before it
    // opens or changes a file.
    platform::ErrorReporter(out, std::cerr).reportError("skry", EBADF);
    return 4;
  }
  Run run(out, std::cerr, environment);
  return run.execute(argc, argv);
}
