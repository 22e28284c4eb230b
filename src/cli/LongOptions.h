#pragma once
#include <iosfwd>
#include <string>
#include <vector>

/// "skry VERSION" and a line that names the build's compiler and platform.
void printVersion(std::ostream& out);

/// The long options, each an exact word that only the first argument can be.
enum class LongOption { None, Help, Version, Json };

/// The long option that the arguments begin with; None for every other command line, which
/// the option letters parse as before. "--json" needs exactly one argument after it, the slot.
LongOption longOptionOf(const std::vector<std::string>& arguments);
