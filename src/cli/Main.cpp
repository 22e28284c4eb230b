#include <iostream>

#include "cli/Run.h"
#include "platform/Environment.h"
#include "platform/OutputBuffer.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const platform::ProcessEnvironment environment;
  // Standard output keeps the error of its first failed write, for the report at the end.
  platform::OutputBuffer outputBuffer(1);
  std::ostream out(&outputBuffer);
  Run run(out, std::cerr, environment);
  return run.execute(argc, argv);
}
