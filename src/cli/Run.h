#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "commandline/Parser.h"
#include "platform/Environment.h"
#include "platform/Outcome.h"

namespace cli {

/// One run of skry: the command line read into its command, which then runs. All run-wide state
/// belongs to the run, so runs can be made in-process, one after another. Run is the one place
/// that puts the layers together: the parser, the commands, the slot's reader and its edit.
class Run {
 public:
  Run(std::ostream& out, std::ostream& err, const platform::Environment& env)
      : out_(out), err_(err), env_(env) {}

  /// arguments without the program's name; returns the exit status. A run that runs out of
  /// memory ends with one line (Refused), the slot's files as they were.
  platform::ExitStatus execute(std::vector<std::string> arguments);
  platform::ExitStatus execute(int argc, char** argv);

  /// Runs the command that invocation names, or prints the usage text when it names none. The
  /// outcome's status is the run's.
  platform::Outcome run(commandline::Invocation& invocation, RunMode& mode);

  std::ostream& out() const { return out_; }
  std::ostream& err() const { return err_; }
  const platform::Environment& env() const { return env_; }
  /// The command line as typed (commandText), as the slot's history records it.
  const std::string& commandLine() const { return commandLine_; }

 private:
  std::ostream& out_;
  std::ostream& err_;
  const platform::Environment& env_;
  std::string commandLine_;
};

/// The run of a command of the walk (Command::run): the slot line, the slot's lock, one walk of
/// SAVETREE.DAT with the command's handler, its action after the walk, the commit of its edit,
/// and the "-- Done." line.
platform::Outcome runOnSlot(Run& run, commandline::Invocation& invocation, RunMode& mode);

}  // namespace cli
