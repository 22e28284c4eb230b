/*
 * Prints the version and build, and finds a command line's long option by parsing it against the
 * command table.
 */
#include "cli/LongOptions.h"

#include <ostream>

#include "cli/BuildInfo.h"
#include "cli/Command.h"

namespace cli {

void printVersion(std::ostream& out) {
  out << "skry " SKRY_VERSION "\nbuilt with " SKRY_BUILD_COMPILER " for " SKRY_BUILD_PLATFORM "\n";
}

std::string_view longOptionOf(const std::vector<std::string>& arguments) {
  const commandline::Invocation invocation = commandline::parse(arguments, commandSyntaxes());
  if (!invocation.command) return {};
  const std::string_view name = commandOf(invocation).syntax.name;
  // The lone slot number's empty name is fine here: comparing from position 0 is allowed.
  return name.compare(0, 2, "--") == 0 ? name : std::string_view();
}

}  // namespace cli
