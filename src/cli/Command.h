#pragma once
// The commands of the command line, one for each option: what each does for each chunk of the
// walk, after the walk, whether it writes and what it prints. They are registered in one table
// (Commands.cpp), whose syntaxes the parser reads the arguments against.
#include <fstream>
#include <string>
#include <string_view>

#include "commandline/Parser.h"
#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/Outcome.h"
#include "savetree/Collector.h"

namespace savetree {}  // namespace savetree

namespace savetree {
class WalkStep;
struct Chunk;
}  // namespace savetree

namespace cli {

class Run;
class SlotContext;
struct SaveSlot;

/// What a command does with one chunk of the walk, after the collector.
using ChunkHandler = savetree::WalkStep (*)(SlotContext& context, savetree::Chunk& chunk);

/// What a command writes.
enum class Writes {
  Nothing,    // nothing: it only reads the slot's files, sharing the slot's lock with readers
  OwnFile,    // a file of its own ("-t"'s TCL file, "-Q"'s player.qbn); the slot's it only reads
  InWalk,     // SAVETREE.DAT's records, written back as the walk meets them
  AfterWalk,  // SAVETREE.DAT (and SAVEVARS.DAT), by the edit after the walk
  SaveVars,   // SAVEVARS.DAT only, after the walk
};

/// True when the command writes the slot's files: it holds the slot's lock alone.
constexpr bool writesSlot(Writes writes) {
  return writes == Writes::InWalk || writes == Writes::AfterWalk || writes == Writes::SaveVars;
}
/// True when the command opens SAVETREE.DAT for update (the slot line says so).
constexpr bool updatesSaveTree(Writes writes) {
  return writes == Writes::InWalk || writes == Writes::AfterWalk;
}

/// The files that a command writes besides the slot's: "-t"'s TCL file, "-Q"'s player.qbn.
struct Outputs {
  /// A dry run makes, empties and writes none of them: it only finds out whether it could.
  bool dryRun = false;
  std::ofstream tcl;
  std::string tclPath;
  platform::BinaryFile qbn;
};

/// How a command line runs: a dry run does everything up to the commit of its edit and makes no
/// file of its own; writes is set once the command line is known to write (the slot's files or
/// a file of its own), which a dry run then says.
struct RunMode {
  bool dryRun = false;
  bool writes = false;
};

/// What a command of the walk sees before the walk.
struct Setup {
  const commandline::Invocation& invocation;
  const platform::Environment& env;
  const platform::ErrorReporter& errors;
  Outputs& outputs;
  /// The slot's files, once the slot number is read.
  const SaveSlot& slot;
};

/// What the walk of a command keeps and lists.
struct WalkSettings {
  savetree::Collector::Options collector;
  bool allItems = false;    // the item handlers take every record, not only the possessions
  bool listsItems = false;  // the legend after the walk counts the items listed
};

/// A long option's line in the list that "--help" prints after the usage text: the arguments
/// after its name and what it does. Empty for the option letters, which the usage text tells.
struct HelpLine {
  std::string_view arguments;
  std::string_view summary;
};

/// One command: an option letter, a long option or the lone slot number.
struct Command {
  commandline::Syntax syntax;
  /// The whole run of the command line: runOnSlot (Run.h) for the commands of the walk.
  platform::Outcome (*run)(Run& run, commandline::Invocation& invocation, RunMode& mode);

  // What runOnSlot asks of a command of the walk (a command that runs alone has none of it).
  /// How it writes; "-q" writes only when given a pair.
  Writes (*writes)(const commandline::Invocation& invocation);
  WalkSettings walk;
  // Its hooks, in the order of the run; a null one does nothing.
  /// Before the slot number is looked at.
  platform::Outcome (*beforeSlot)(Setup& setup);
  /// After the slot line, before the slot's lock: the lines that come before the walk, the
  /// command's outputs opened.
  platform::Outcome (*beforeWalk)(Setup& setup);
  /// Each chunk, after the collector.
  ChunkHandler eachChunk;
  /// After the walk and the player record's line.
  platform::Outcome (*afterWalk)(SlotContext& context);

  /// Its line in the list of "--help"; a command with no summary has none.
  HelpLine help;
};

/// The syntaxes of the commands, in the order of their table.
commandline::SyntaxTable commandSyntaxes();
/// The command that invocation names (its command is set).
const Command& commandOf(const commandline::Invocation& invocation);

}  // namespace cli
