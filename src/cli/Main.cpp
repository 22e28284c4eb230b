#include <iostream>

#include "cli/Run.h"
#include "platform/Environment.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const platform::ProcessEnvironment environment;
  Run run(std::cout, std::cerr, environment);
  return run.execute(argc, argv);
}
