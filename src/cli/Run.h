#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/Outcome.h"

class SlotContext;
struct RunConfig;

/// The exit status of a run that ran out of memory.
constexpr int kOutOfMemoryStatus = 1;

/// One run of skry: the command line, the walk of SAVETREE.DAT and at most one action. All
/// run-wide state belongs to the run, so runs can be made in-process, one after another.
class Run {
 public:
  Run(std::ostream& out, std::ostream& err, const platform::Environment& env)
      : out_(out), err_(err), env_(env) {}

  /// arguments without the program's name; returns the exit status.
  int execute(std::vector<std::string> arguments);
  int execute(int argc, char** argv);

 private:
  /// The command line after "--dry-run", if it begins so; the dry run's last line after an
  /// editing one.
  int runSlot(std::vector<std::string> arguments);
  /// One command line; editing is set once it is known to be an editing one.
  int runCommand(std::vector<std::string> arguments, bool dryRun, bool& editing);
  /// The walk and what follows it, up to the "-- Done." line.
  int walkAndAct(SlotContext& context, std::ofstream& tclFile, platform::BinaryFile& qbnOutput,
                 const platform::ErrorReporter& errors);
  /// "-R", after the walk.
  platform::Outcome resetDaedra(SlotContext& context, const platform::ErrorReporter& errors);
  /// The option's action: the sheet or the TCL file after the title line, or the edit after
  /// the walk, which the file edit then commits.
  platform::Outcome runAction(SlotContext& context, std::ostream& tclFile,
                              const platform::ErrorReporter& errors);
  /// The slot's files as the run's writes left them, committed together through the write
  /// protocol; nothing when no byte changed.
  platform::Outcome commitSlot(SlotContext& context, const platform::ErrorReporter& errors);
  /// The TCL file and "player.qbn", closed and checked.
  platform::Outcome closeOutputs(const RunConfig& config, std::ofstream& tclFile,
                                 platform::BinaryFile& qbnOutput,
                                 const platform::ErrorReporter& errors);

  std::ostream& out_;
  std::ostream& err_;
  const platform::Environment& env_;
};
