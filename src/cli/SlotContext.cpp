/*
 * Joins the walk state, the collector, the file edits and the reader of one slot in one object,
 * whose members serve as chunk handlers and as actions. walkWith passes each chunk through the
 * handlers in order; collect has to be the first, because the others rely on the state it updates.
 * An action run after the walk works from what was gathered on the way. Both file edits belong to
 * one slotEdit, which lets the run commit them together.
 */
#include "cli/SlotContext.h"

#include "items/ItemHandlers.h"
#include "platform/FileSystem.h"
#include "player/PlayerActions.h"
#include "sheet/CharacterSheet.h"

namespace {

// InWalk and AfterWalk both write through the reader's stream. A reset of the Daedra alone needs
// no write access here, as it changes only saveVarsEdit.
platform::BinaryFile::Mode saveTreeMode(const RunConfig& config) {
  return config.updateMode != UpdateMode::ReadOnly ? platform::BinaryFile::Mode::ReadWrite
                                                   : platform::BinaryFile::Mode::Read;
}

}  // namespace

// The indexes 0 and 1 follow the order of the two paths given to slotEdit. C++ initializes members
// in the order the class declares them, not in the order of this list, so slotEdit must be
// declared before the edits, and those before the reader.
SlotContext::SlotContext(const RunConfig& runConfig, const SaveSlot& saveSlot, std::ostream& output,
                         std::ostream& errorStream, std::vector<std::string> remaining)
    : config(runConfig),
      slot(saveSlot),
      out(output),
      errors(output, errorStream),
      remainingArguments(std::move(remaining)),
      slotEdit(platform::directoryOf(saveSlot.saveTreePath),
               {saveSlot.saveTreePath, saveSlot.saveVarsPath}),
      saveTreeEdit(slotEdit, 0, errors),
      saveVarsEdit(slotEdit, 1, errors),
      reader(saveTreeEdit, saveTreeMode(runConfig), errors),
      collector(walk, output, errors,
                {runConfig.diagnose, runConfig.keepChunkData, runConfig.extractQuests}, nullptr),
      guildMemberships(collector.guildMemberships()),
      bankAccounts(collector.bankAccounts()),
      qbnImages(collector.qbnImages()),
      controlPanel(collector.controlPanel()),
      items{output, walk, spellTable, nullptr, runConfig.allItems},
      dump{remainingArguments, 0, std::nullopt},
      mutation{runConfig.mutateItem, runConfig.masterItem, mutationState},
      columns(output),
      factions(saveVarsEdit, output, errors) {}

void SlotContext::sendQbnImagesTo(platform::BinaryFile* qbnOutput) {
  collector.sendQbnImagesTo(qbnOutput);
}

// WebAssembly engines put a function's optimized code in place only between its calls: the walk
// and each chunk's handling stay functions of their own there, or they would run all along in
// the first, quick translation of the one function they were merged into (main).
#ifdef __EMSCRIPTEN__
#define SKRY_OWN_FUNCTION __attribute__((noinline))
#else
#define SKRY_OWN_FUNCTION
#endif

SKRY_OWN_FUNCTION platform::Outcome SlotContext::walkWith(
    const std::vector<SlotHandler>& handlers) {
  // The leading colons are needed: inside the class, walk alone names the member that holds the
  // walk state.
  return ::walk(reader, [this, &handlers](Chunk& chunk) { return handleChunk(handlers, chunk); });
}

SKRY_OWN_FUNCTION WalkStep SlotContext::handleChunk(const std::vector<SlotHandler>& handlers,
                                                    Chunk& chunk) {
  for (const SlotHandler handler : handlers) {
    const WalkStep step = (this->*handler)(chunk);
    // A handler that stops the walk also keeps the chunk from the handlers after it.
    if (!step.walkGoesOn()) return step;
  }
  return WalkStep::next();
}

WalkStep SlotContext::collect(Chunk& chunk) {
  const std::uint8_t type = chunk.type();  // before the collector takes the bytes
  const WalkStep step = collector.collect(chunk);
  if (!changesPlayerRecord(type)) return step;
  followPlayerRecord(player, collector.takePlayer(), walk);
  if (player) playerView_ = player->view();
  // The pointer leads to a member of this object, so it stays valid from chunk to chunk. It is
  // null until a player record has been met.
  items.player = player ? &playerView_ : nullptr;
  return step;
}

WalkStep SlotContext::ItemListing(Chunk& chunk) {
  return listItems(items, chunk, config.diagnose ? Diagnose::On : Diagnose::Off);
}

WalkStep SlotContext::ItemRepair(Chunk& chunk) {
  return repairItem(items, chunk, reader);
}

WalkStep SlotContext::ChunkDump(Chunk& chunk) {
  return dumpChunk(dump, walk.chunkNumber, chunk, out);
}

// The chunk is not needed: collect has already handled it, and the control panel comes from the
// collector.
WalkStep SlotContext::ControlPanelUpdate(Chunk&) {
  return updateControlPanel(controlPanel, reader, out);
}

WalkStep SlotContext::QuestItemListing(Chunk& chunk) {
  return listQuestItem(items, chunk);
}

// Fills mutation during the walk; QuestItemMutation works from it afterwards.
WalkStep SlotContext::QuestItemCapture(Chunk& chunk) {
  return captureQuestItem(mutation, walk.chunkNumber, chunk);
}

platform::Outcome SlotContext::printCharacterSheet(std::ostream& sheet) {
  if (!player) return platform::Outcome::goOn();
  return ::printCharacterSheet(*player, {guildMemberships, qbnImages, bankAccounts, factions},
                               {columns, difficultySum}, sheet);
}

platform::Outcome SlotContext::TclExport(std::ostream& file) {
  return exportTcl(file, errors, config.tclPath);
}

platform::Outcome SlotContext::PlayerModification(std::ostream&) {
  // Run::runAction has already turned a missing player into status 1; the test here guards the
  // dereference below.
  if (!player) return platform::Outcome::goOn();
  const PairChanges changes{remainingArguments, config.reverseChanges, config.changeDagger};
  return modifyPlayer(*player, changes, difficultySum, reader, out, errors);
}

platform::Outcome SlotContext::GuildRevocation(std::ostream&) {
  if (!player) return platform::Outcome::goOn();
  // Receives the edits of both files, so that whatever it changes in either is part of the one
  // slot commit.
  return revokeGuilds(*player, guildMemberships, config.guildGroups,
                      {reader, saveTreeEdit, saveVarsEdit, factions}, out, errors);
}

platform::Outcome SlotContext::QuestItemMutation(std::ostream&) {
  return mutateQuestItem(mutation, qbnImages, reader, out);
}
