#include "cli/Run.h"

#include <cerrno>
#include <new>
#include <ostream>

#include "cli/CommandLine.h"
#include "cli/History.h"
#include "cli/SlotContext.h"
#include "items/ItemListing.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/OutputBuffer.h"
#include "store/SlotSession.h"

using namespace player;
using namespace items;

namespace cli {

platform::ExitStatus Run::execute(int argc, char** argv) {
  std::vector<std::string> arguments;
  try {
    arguments.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);  // "-x" may get thousands
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began: nothing is opened yet.
    platform::ErrorReporter(out_, err_).reportError("skry", ENOMEM);
    return platform::ExitStatus::Refused;
  }
  return execute(std::move(arguments));
}

platform::ExitStatus Run::execute(std::vector<std::string> arguments) {
  platform::ExitStatus status = platform::ExitStatus::Done;
  try {
    commandLine_ = commandText(arguments);
    commandline::Invocation invocation =
        commandline::parse(std::move(arguments), commandSyntaxes());
    RunMode mode;
    status = run(invocation, mode).status();
  } catch (const std::bad_alloc&) {
    // Memory ran out somewhere: the run ends here, with one line, and the slot's edit abandoned
    // (runOnSlot): its files stay as they were.
    platform::ErrorReporter(out_, err_).reportError("skry", ENOMEM);
    status = platform::ExitStatus::Refused;
  }
  // Output that never reaches its file is a failure too (a full disk).
  if (const platform::Result<void> flushed = platform::flushOutput(out_, "skry"); !flushed) {
    out_.clear();
    platform::ErrorReporter(out_, err_).report(flushed.error());
    if (status == platform::ExitStatus::Done) status = platform::ExitStatus::StoreOrOutputFailed;
  }
  return status;
}

platform::Outcome Run::run(commandline::Invocation& invocation, RunMode& mode) {
  if (!invocation.command) {
    out_ << invocation.refusal;
    return printUsage(out_);
  }
  return commandOf(invocation).run(*this, invocation, mode);
}

namespace {

/// Up to the walk: what the command does before the slot number is looked at, the slot line,
/// the check that SAVETREE.DAT exists, and what the command does before the walk.
platform::Outcome startOnSlot(const Command& command, Writes writes, Setup& setup, SaveSlot& slot) {
  if (command.beforeSlot != nullptr) {
    const platform::Outcome before = command.beforeSlot(setup);
    if (before.ended()) return before;
  }
  std::ostream& out = setup.errors.out();
  if (!setup.invocation.slot) return printUsage(out);
  composePaths(setup.env, *setup.invocation.slot, slot);
  printSlotLine(slot, updatesSaveTree(writes), out);
  if (const platform::Outcome found = checkSaveTree(slot, setup.errors); found.ended()) {
    return found;
  }
  if (command.beforeWalk == nullptr) return platform::Outcome::goOn();
  return command.beforeWalk(setup);
}

/// The TCL file and "player.qbn", closed and checked.
platform::Outcome closeOutputs(Outputs& outputs, const platform::ErrorReporter& errors) {
  if (outputs.tcl.is_open()) {
    if (const platform::Result<void> closed =
            platform::closeTextOutput(outputs.tcl, outputs.tclPath);
        !closed) {
      errors.report(closed.error());
      return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
    }
  }
  // The Qbn images went out with a flush each; the close is checked all the same.
  if (outputs.qbn.isOpen()) {
    if (const platform::Result<void> closed = outputs.qbn.close(); !closed) {
      errors.report(closed.error());
      return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
    }
  }
  return platform::Outcome::goOn();
}

/// The walk and what follows it, up to the "-- Done." line.
platform::Outcome walkAndAct(const Command& command, Writes writes, SlotContext& context,
                             bool dryRun, const std::string& commandLine) {
  context.loadSpells();
  const platform::Outcome walked = context.walk(command.eachChunk);
  if (walked.ended()) return walked;
  if (writes != Writes::AfterWalk) {
    if (const platform::Outcome closed = context.closeSaveTree(); closed.ended()) return closed;
  }
  const SlotReader& reader = context.reader();
  if (const PlayerRecord* player = reader.player()) {
    printItemLegend(context.out(), command.walk.listsItems, reader.state(), player->chunkNumber(),
                    player->offset());
  }
  const platform::Outcome acted =
      command.afterWalk != nullptr ? command.afterWalk(context) : platform::Outcome::goOn();
  if (acted.ended()) return acted;
  const platform::Outcome committed = context.commit(dryRun, commandLine);
  if (committed.ended()) return committed;
  const platform::Outcome closed = closeOutputs(context.outputs(), context.errors());
  if (closed.ended()) return closed;
  context.out() << "-- Done.\n";
  return acted;  // it went on: Done, or the status of an action that failed and went on
}

}  // namespace

platform::Outcome runOnSlot(Run& run, commandline::Invocation& invocation, RunMode& mode) {
  const Command& command = commandOf(invocation);
  const Writes writes = command.writes(invocation);
  const platform::ErrorReporter errors(run.out(), run.err());
  Outputs outputs;
  outputs.dryRun = mode.dryRun;
  SaveSlot slot;
  Setup setup{invocation, run.env(), errors, outputs, slot};
  const platform::Outcome started = startOnSlot(command, writes, setup, slot);
  // A command line refused before the slot is read (the usage text, an item number that is
  // none) writes nothing.
  mode.writes = writes != Writes::Nothing &&
                (!started.ended() || started.status() != platform::ExitStatus::Refused);
  if (started.ended()) return started;

  store::SlotSession session;
  if (const platform::Outcome opened = openSlotSession(session, slot, writesSlot(writes), errors);
      opened.ended()) {
    return opened;
  }
  SlotContext context(slot, invocation, writes, command.walk, run.out(), run.err(), outputs);
  try {
    return walkAndAct(command, writes, context, mode.dryRun && mode.writes, run.commandLine());
  } catch (const std::bad_alloc&) {
    context.abandon();  // the slot files as they were
    throw;
  }
}

}  // namespace cli
