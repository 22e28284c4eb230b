#include "cli/Run.h"

#include <cerrno>
#include <fstream>
#include <new>
#include <ostream>
#include <sstream>

#include "cli/Backups.h"
#include "cli/CommandLine.h"
#include "cli/JsonRun.h"
#include "cli/LongOptions.h"
#include "cli/SlotContext.h"
#include "items/ItemListing.h"
#include "platform/ErrorReport.h"
#include "platform/FileOpening.h"
#include "platform/Files.h"
#include "platform/OutputBuffer.h"
#include "player/FactionSet.h"
#include "savetree/Walk.h"
#include "sheet/CharacterSheet.h"
#include "store/FileEdit.h"
#include "store/SlotSession.h"
#include "store/SlotWrite.h"

int Run::execute(int argc, char** argv) {
  std::vector<std::string> arguments;
  try {
    arguments.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);  // "-x" may get thousands
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began: nothing is opened yet.
    platform::ErrorReporter(out_, err_).reportError("skry", ENOMEM);
    return kOutOfMemoryStatus;
  }
  return execute(std::move(arguments));
}

int Run::execute(std::vector<std::string> arguments) {
  int status = 0;
  try {
    status = runSlot(std::move(arguments));
  } catch (const std::bad_alloc&) {
    // Memory ran out somewhere: the run ends here, with one line and whatever it wrote to the
    // slot files put back (runSlot).
    platform::ErrorReporter(out_, err_).reportError("skry", ENOMEM);
    status = kOutOfMemoryStatus;
  }
  // Output that never reaches its file is a failure too (a full disk).
  errno = 0;
  out_.flush();
  if (!out_) {
    const int error = platform::outputError(out_, errno);
    out_.clear();
    platform::ErrorReporter(out_, err_).reportError("skry", error);
    if (status == 0) status = 4;
  }
  return status;
}

int Run::runSlot(std::vector<std::string> arguments) {
  const bool dryRun = longOptionOf(arguments) == LongOption::DryRun;
  if (dryRun) arguments.erase(arguments.begin());
  bool editing = false;
  const int status = runCommand(std::move(arguments), dryRun, editing);
  if (dryRun && editing) out_ << "-- Dry run: nothing was written.\n";
  return status;
}

int Run::runCommand(std::vector<std::string> arguments, bool dryRun, bool& editing) {
  switch (longOptionOf(arguments)) {
    case LongOption::Backups:
      return runBackups(arguments[1], out_, err_, env_);
    case LongOption::Undo:
      return runUndo({arguments.begin() + 1, arguments.end()}, dryRun, out_, err_, env_, editing);
    case LongOption::Help:
      printUsage(out_);
      return 0;
    case LongOption::Version:
      printVersion(out_);
      return 0;
    case LongOption::Json:
      return runJson(arguments[1], out_, err_, env_);
    case LongOption::DryRun:
    case LongOption::None:
      break;
  }
  const platform::ErrorReporter errors(out_, err_);
  platform::BinaryFile qbnOutput;
  CommandLine line;
  line.config.dryRun = dryRun;  // "-Q" opens its file as the command line is read
  const platform::Outcome parsed =
      parseCommandLine(std::move(arguments), env_, errors, qbnOutput, line);
  // A command line that ends in the usage text is no edit.
  editing = (line.config.edits() || line.config.writesOutput()) &&
            (!parsed.ended() || parsed.status() != 1);
  if (parsed.ended()) return parsed.status();
  line.config.dryRun = dryRun && editing;
  const RunConfig& config = line.config;

  std::ofstream tclFile;
  if (config.tclOutput) {
    if (writesOverInput(config.tclPath, line.slot, errors)) return 5;
    // A dry run makes, empties and writes no file: it only finds out whether it could.
    errno = 0;
    if (config.dryRun ? !platform::couldOpenForWriting(config.tclPath)
                      : !platform::openTextOutput(tclFile, config.tclPath)) {
      errors.reportError(config.tclPath);
      return 5;
    }
  }

  store::SlotSession session;
  if (const int status = openSlotSession(session, line.slot, config.edits(), errors)) return status;

  SlotContext context(config, line.slot, out_, err_, std::move(line.remainingArguments));
  try {
    return walkAndAct(context, tclFile, qbnOutput, errors);
  } catch (const std::bad_alloc&) {
    // The slot files as they were; an open file cannot be replaced everywhere, so the reader
    // lets go of SAVETREE.DAT first.
    static_cast<void>(context.reader.stream().close());
    context.saveTreeEdit.dropReplacement();
    context.saveTreeEdit.abandon();
    context.saveVarsEdit.abandon();
    throw;
  }
}

int Run::walkAndAct(SlotContext& context, std::ofstream& tclFile, platform::BinaryFile& qbnOutput,
                    const platform::ErrorReporter& errors) {
  const RunConfig& config = context.config;
  context.sendQbnImagesTo(&qbnOutput);
  context.spellTable = SpellTable::load(context.slot.spellsPath);

  std::vector<SlotHandler> handlers{&SlotContext::collect};
  if (config.handler != nullptr) handlers.push_back(config.handler);
  const platform::Outcome walked = context.walkWith(handlers);
  if (walked.ended()) return walked.status();

  platform::BinaryFile& saveTree = context.reader.stream();
  if (config.updateMode != UpdateMode::AfterWalk && !context.saveTreeEdit.commit(saveTree)) {
    return 4;
  }
  if (context.player) {
    printItemLegend(out_, config.itemReport, context.walk, context.player->chunkNumber(),
                    context.player->offset());
  }

  if (config.resetDaedra) {
    const platform::Outcome reset = resetDaedra(context, errors);
    if (reset.ended()) return reset.status();
  }
  const platform::Outcome acted = runAction(context, tclFile, errors);
  if (acted.ended()) return acted.status();
  const platform::Outcome committed = commitSlot(context, errors);
  if (committed.ended()) return committed.status();
  const platform::Outcome closed = closeOutputs(config, tclFile, qbnOutput, errors);
  if (closed.ended()) return closed.status();
  out_ << "-- Done.\n";
  return acted.status();  // 0, or the status of an action that failed and went on
}

platform::Outcome Run::resetDaedra(SlotContext& context, const platform::ErrorReporter& errors) {
  FactionSet daedra(context.saveVarsEdit, out_, errors);
  resetSummonedDaedra(daedra);
  if (daedra.outcome().ended()) return daedra.outcome();
  if (!daedra.close()) return platform::Outcome::end(4);
  return platform::Outcome::goOn();
}

platform::Outcome Run::runAction(SlotContext& context, std::ostream& tclFile,
                                 const platform::ErrorReporter& errors) {
  const RunConfig& config = context.config;
  // An edit of the player that finds no player record to edit has failed.
  if (!context.player && config.action == &SlotContext::PlayerModification) {
    return platform::Outcome::goOnFailed(1);
  }
  if (!context.player || config.action == nullptr) return platform::Outcome::goOn();
  if (config.showReport) {
    if (!config.tclOutput) {
      out_ << '\n';
      printTitleLine(context.player->view(), context.walk.originalClassSeen, out_);
    }
    std::ostringstream unwritten;  // a dry run's TCL text, which goes to no file
    std::ostream& tcl = config.dryRun ? unwritten : tclFile;
    return (context.*config.action)(config.tclOutput ? tcl : out_);
  }
  if (config.updateMode != UpdateMode::AfterWalk) return platform::Outcome::goOn();
  platform::BinaryFile& saveTree = context.reader.stream();
  saveTree.clearError();
  if (!saveTree.seek(0)) {  // nothing is written yet
    errors.reportError(context.slot.saveTreePath);
    return platform::Outcome::end(4);
  }
  const platform::Outcome acted = (context.*config.action)(out_);
  if (acted.ended()) return acted;
  if (!context.saveTreeEdit.commit(saveTree)) return platform::Outcome::end(4);
  return acted;
}

platform::Outcome Run::commitSlot(SlotContext& context, const platform::ErrorReporter& errors) {
  switch (context.slotEdit.commit(errors, context.config.dryRun)) {
    case store::SlotEdit::Outcome::Unchanged:
    case store::SlotEdit::Outcome::DryRun:
    case store::SlotEdit::Outcome::Committed:
      return platform::Outcome::goOn();
    case store::SlotEdit::Outcome::Failed:
    case store::SlotEdit::Outcome::Unfinished:
      break;
  }
  return platform::Outcome::end(4);
}

platform::Outcome Run::closeOutputs(const RunConfig& config, std::ofstream& tclFile,
                                    platform::BinaryFile& qbnOutput,
                                    const platform::ErrorReporter& errors) {
  if (config.tclOutput && !config.dryRun) {
    errno = 0;
    tclFile.close();
    if (tclFile.fail()) {
      errors.reportError(config.tclPath, platform::runtimeErrno());
      return platform::Outcome::end(4);
    }
  }
  // The Qbn images went out with a flush each; the close is checked all the same.
  if (qbnOutput.isOpen() && !qbnOutput.close()) {
    errors.reportError("player.qbn");
    return platform::Outcome::end(4);
  }
  return platform::Outcome::goOn();
}
