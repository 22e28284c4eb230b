#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Environment.h"

class SlotContext;
namespace platform {
class BinaryFile;
}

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
  int runSlot(std::vector<std::string> arguments);
  int runWalkAndAction(SlotContext& context, std::ofstream& tclFile,
                       platform::BinaryFile& qbnOutput);

  std::ostream& out_;
  std::ostream& err_;
  const platform::Environment& env_;
};
