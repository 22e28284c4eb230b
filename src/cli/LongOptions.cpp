/*
 * Compares the first argument with fixed words and checks the number of arguments; a known word
 * with the wrong number gives None.
 */
#include "cli/LongOptions.h"

#include <ostream>

#include "cli/BuildInfo.h"

void printVersion(std::ostream& out) {
  out << "skry " SKRY_VERSION "\nbuilt with " SKRY_BUILD_COMPILER " for " SKRY_BUILD_PLATFORM "\n";
}

LongOption longOptionOf(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return LongOption::None;
  const std::string& first = arguments[0];
  if (first == "--help") return LongOption::Help;
  if (first == "--version") return LongOption::Version;
  // The count includes the word itself, so "--json 3" has two. Run::runCommand then reads
  // arguments[1] without a check of its own.
  if (first == "--json" && arguments.size() == 2) return LongOption::Json;
  if (first == "--backups" && arguments.size() == 2) return LongOption::Backups;
  if (first == "--undo" && (arguments.size() == 2 || arguments.size() == 3)) {
    return LongOption::Undo;
  }
  if (first == "--dry-run" && arguments.size() >= 2) return LongOption::DryRun;
  return LongOption::None;
}
