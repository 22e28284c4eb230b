#pragma once
#include <iosfwd>
#include <string>
#include <vector>

/// "skry VERSION" and a line that names the build's compiler and platform.
void printVersion(std::ostream& out);

/// The long options, each an exact word that only the first argument can be.
enum class LongOption { None, Help, Version, Json, Backups, Undo, DryRun };

/// The long option that the arguments begin with; None for every other command line, which
/// the option letters parse as before. "--json" and "--backups" need exactly one argument after
/// them, the slot; "--undo" the slot and at most a backup; "--dry-run" any command line.
LongOption longOptionOf(const std::vector<std::string>& arguments);
