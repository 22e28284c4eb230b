#include "cli/SlotContext.h"

#include "cli/History.h"
#include "platform/FileSystem.h"

using namespace savetree;

namespace cli {

namespace {

platform::BinaryFile::Mode saveTreeMode(Writes writes) {
  return updatesSaveTree(writes) ? platform::BinaryFile::Mode::ReadWrite
                                 : platform::BinaryFile::Mode::Read;
}

}  // namespace

SlotContext::SlotContext(const SaveSlot& slot, const commandline::Invocation& invocation,
                         Writes writes, const WalkSettings& settings, std::ostream& out,
                         std::ostream& err, Outputs& outputs)
    : invocation_(invocation),
      slot_(slot),
      out_(out),
      errors_(out, err),
      outputs_(outputs),
      writes_(writesSlot(writes)),
      edit_(platform::directoryOf(slot.saveTreePath), {slot.saveTreePath, slot.saveVarsPath},
            writes_),
      reader_(saveTreeEdit(), saveTreeMode(writes), out, errors_, settings.collector, &outputs.qbn),
      items_{out, reader_.state(), spells_, nullptr, settings.allItems},
      dump_{invocation.operands, 0, std::nullopt},
      mutation_{invocation.pair ? invocation.pair->first : std::int16_t{0},
                invocation.pair ? invocation.pair->second : std::int16_t{0}, mutationState_},
      itemEdit_(invocation.operands),
      columns_(out),
      factions_(saveVarsEdit(), out, errors_) {}

// WebAssembly engines put a function's optimized code in place only between its calls: the walk
// and each chunk's handling stay functions of their own there, or they would run all along in
// the first, quick translation of the one function they were merged into (main).
#ifdef __EMSCRIPTEN__
#define SKRY_OWN_FUNCTION __attribute__((noinline))
#else
#define SKRY_OWN_FUNCTION
#endif

SKRY_OWN_FUNCTION platform::Outcome SlotContext::walk(ChunkHandler handler) {
  return reader_.walk([this, handler](Chunk& chunk) { return handleChunk(handler, chunk); });
}

SKRY_OWN_FUNCTION WalkStep SlotContext::handleChunk(ChunkHandler handler, Chunk& chunk) {
  items_.player = reader_.playerView();
  return handler != nullptr ? handler(*this, chunk) : WalkStep::next();
}

platform::Outcome SlotContext::closeSaveTree() {
  if (saveTreeEdit().closeReading(reader_.chunks().stream(), errors_)) {
    return platform::Outcome::goOn();
  }
  return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
}

platform::Outcome SlotContext::editAfterWalk(platform::Outcome (*edit)(SlotContext& context)) {
  platform::BinaryFile& saveTree = reader_.chunks().stream();
  saveTree.clearError();
  if (const platform::Result<void> sought = saveTree.seek(0); !sought) {  // nothing is written yet
    errors_.reportError(slot_.saveTreePath, sought.error().number);
    return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
  }
  const platform::Outcome edited = edit(*this);
  if (edited.ended()) return edited;
  if (const platform::Outcome closed = closeSaveTree(); closed.ended()) return closed;
  return edited;
}

platform::Outcome SlotContext::commit(bool dryRun, const std::string& commandLine) {
  if (!writes_) return platform::Outcome::goOn();
  const std::string directory = platform::directoryOf(slot_.saveTreePath);
  const std::vector<std::string> slotFiles{slot_.saveTreePath, slot_.saveVarsPath};
  store::SlotHistory history;
  if (!dryRun) {
    readHistory(history, directory, slotFiles, errors_);
    recordEdit(edit_, history, slotFiles, commandLine, HistoryStep{}, true);
  }
  // Unchanged, a dry run and a commit go on alike; a failure has been reported.
  if (edit_.commit(errors_, dryRun)) return platform::Outcome::goOn();
  return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
}

void SlotContext::abandon() {
  // An open file cannot be replaced everywhere: the reader lets go of SAVETREE.DAT first.
  static_cast<void>(reader_.chunks().stream().close());
  edit_.abandon();
}

}  // namespace cli
