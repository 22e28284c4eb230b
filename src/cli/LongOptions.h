#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

/// "skry VERSION" and a line that names the build's compiler and platform.
void printVersion(std::ostream& out);

/// The long option that the arguments begin with, as the command line reads it ("--json",
/// "--dry-run"); empty for every other command line, which the option letters read.
std::string_view longOptionOf(const std::vector<std::string>& arguments);

}  // namespace cli
