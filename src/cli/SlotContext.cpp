#include "cli/SlotContext.h"

#include "platform/FileSystem.h"

namespace {

platform::BinaryFile::Mode saveTreeMode(Writes writes) {
  return updatesSaveTree(writes) ? platform::BinaryFile::Mode::ReadWrite
                                 : platform::BinaryFile::Mode::Read;
}

}  // namespace

SlotContext::Edit::Edit(const SaveSlot& slot, const platform::ErrorReporter& errors)
    : slot(platform::directoryOf(slot.saveTreePath), {slot.saveTreePath, slot.saveVarsPath}),
      saveTree(this->slot, 0, errors),
      saveVars(this->slot, 1, errors) {}

SlotContext::SlotContext(const SaveSlot& slot, const commandline::Invocation& invocation,
                         Writes writes, const WalkSettings& settings, std::ostream& out,
                         std::ostream& err, Outputs& outputs)
    : invocation_(invocation),
      slot_(slot),
      out_(out),
      errors_(out, err),
      outputs_(outputs),
      edit_(writesSlot(writes) ? std::make_unique<Edit>(slot, errors_) : nullptr),
      readSaveTree_(edit_ ? nullptr : std::make_unique<ReadOnlyFile>(slot.saveTreePath, errors_)),
      readSaveVars_(edit_ ? nullptr : std::make_unique<ReadOnlyFile>(slot.saveVarsPath, errors_)),
      reader_(saveTreeEdit(), saveTreeMode(writes), out, errors_, settings.collector, &outputs.qbn),
      items_{out, reader_.state(), spells_, nullptr, settings.allItems},
      dump_{invocation.operands, 0, std::nullopt},
      mutation_{invocation.pair ? invocation.pair->first : std::int16_t{0},
                invocation.pair ? invocation.pair->second : std::int16_t{0}, mutationState_},
      itemEdit_(invocation.operands),
      columns_(out),
      factions_(saveVarsEdit(), out, errors_) {}

store::FileEdit& SlotContext::saveTreeEdit() {
  if (edit_) return edit_->saveTree;
  return *readSaveTree_;
}

store::FileEdit& SlotContext::saveVarsEdit() {
  if (edit_) return edit_->saveVars;
  return *readSaveVars_;
}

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

bool SlotContext::closeSaveTree() {
  return saveTreeEdit().commit(reader_.chunks().stream());
}

platform::Outcome SlotContext::editAfterWalk(platform::Outcome (*edit)(SlotContext& context)) {
  platform::BinaryFile& saveTree = reader_.chunks().stream();
  saveTree.clearError();
  if (!saveTree.seek(0)) {  // nothing is written yet
    errors_.reportError(slot_.saveTreePath);
    return platform::Outcome::end(4);
  }
  const platform::Outcome edited = edit(*this);
  if (edited.ended()) return edited;
  if (!saveTreeEdit().commit(saveTree)) return platform::Outcome::end(4);
  return edited;
}

platform::Outcome SlotContext::commit(bool dryRun) {
  if (!edit_) return platform::Outcome::goOn();
  switch (edit_->slot.commit(errors_, dryRun)) {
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

void SlotContext::abandon() {
  // An open file cannot be replaced everywhere: the reader lets go of SAVETREE.DAT first.
  static_cast<void>(reader_.chunks().stream().close());
  if (!edit_) return;
  edit_->saveTree.dropReplacement();
  edit_->saveTree.abandon();
  edit_->saveVars.abandon();
}
