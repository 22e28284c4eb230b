#include "cli/SlotContext.h"

#include "items/ItemHandlers.h"
#include "player/PlayerActions.h"
#include "sheet/CharacterSheet.h"

namespace {

platform::BinaryFile::Mode saveTreeMode(const RunConfig& config) {
  return config.updateMode != UpdateMode::ReadOnly ? platform::BinaryFile::Mode::ReadWrite
                                                   : platform::BinaryFile::Mode::Read;
}

}  // namespace

SlotContext::SlotContext(const RunConfig& runConfig, const SaveSlot& saveSlot, std::ostream& output,
                         std::ostream& errorStream, std::vector<std::string> remaining)
    : config(runConfig),
      slot(saveSlot),
      out(output),
      errors(output, errorStream),
      remainingArguments(std::move(remaining)),
      saveTreeEdit(saveSlot.saveTreePath, errors),
      saveVarsEdit(saveSlot.saveVarsPath, errors),
      reader(saveTreeEdit, saveTreeMode(runConfig), errors),
      collector(walk, output, errors,
                {runConfig.diagnose, runConfig.keepChunkData, runConfig.extractQuests}, nullptr),
      guildMemberships(collector.guildMemberships()),
      bankAccounts(collector.bankAccounts()),
      qbnImages(collector.qbnImages()),
      controlPanel(collector.controlPanel()),
      dump{remainingArguments, 0, std::nullopt},
      mutation{runConfig.mutateItem, runConfig.masterItem, mutationState},
      columns(output),
      factions(saveVarsEdit, output, errors) {}

void SlotContext::sendQbnImagesTo(platform::BinaryFile* qbnOutput) {
  collector.sendQbnImagesTo(qbnOutput);
}

platform::Outcome SlotContext::walkWith(const std::vector<SlotHandler>& handlers) {
  std::vector<ChunkHandler> calls;
  for (SlotHandler handler : handlers) {
    calls.emplace_back([this, handler](Chunk& chunk) { return (this->*handler)(chunk); });
  }
  return ::walk(reader, calls);
}

const RecordView* SlotContext::playerView() {
  if (!player) return nullptr;
  playerView_ = player->view();
  return &playerView_;
}

ItemScope SlotContext::itemScope() {
  return ItemScope{out, walk, spellTable, playerView(), config.allItems};
}

WalkStep SlotContext::collect(Chunk& chunk) {
  const WalkStep step = collector.collect(chunk);
  followPlayerRecord(player, collector.takePlayer(), chunk, walk.originalClassSeen);
  return step;
}

WalkStep SlotContext::ItemListing(Chunk& chunk) {
  ItemScope scope = itemScope();
  return listItems(scope, chunk, config.diagnose ? Diagnose::On : Diagnose::Off);
}

WalkStep SlotContext::ItemRepair(Chunk& chunk) {
  ItemScope scope = itemScope();
  return repairItem(scope, chunk, reader);
}

WalkStep SlotContext::ChunkDump(Chunk& chunk) {
  return dumpChunk(dump, walk.chunkNumber, chunk, out);
}

WalkStep SlotContext::ControlPanelUpdate(Chunk&) {
  return updateControlPanel(controlPanel, reader, out);
}

WalkStep SlotContext::QuestItemListing(Chunk& chunk) {
  ItemScope scope = itemScope();
  return listQuestItem(scope, chunk);
}

WalkStep SlotContext::QuestItemCapture(Chunk& chunk) {
  return captureQuestItem(mutation, walk.chunkNumber, chunk);
}

platform::Outcome SlotContext::printCharacterSheet(std::ostream& sheet) {
  if (!player) return platform::Outcome::goOn();
  return ::printCharacterSheet(*player, {guildMemberships, qbnImages, bankAccounts, factions},
                               {columns, labelWidth, difficultySum}, sheet);
}

platform::Outcome SlotContext::TclExport(std::ostream& file) {
  return exportTcl(file, errors, config.tclPath);
}

platform::Outcome SlotContext::PlayerModification(std::ostream&) {
  if (!player) return platform::Outcome::goOn();
  const PairChanges changes{remainingArguments, config.reverseChanges, config.changeDagger};
  return modifyPlayer(*player, changes, difficultySum, reader, out, errors);
}

platform::Outcome SlotContext::GuildRevocation(std::ostream&) {
  if (!player) return platform::Outcome::goOn();
  return revokeGuilds(*player, guildMemberships, config.guildGroups,
                      {reader, saveTreeEdit, saveVarsEdit, factions}, out, errors);
}

platform::Outcome SlotContext::QuestItemMutation(std::ostream&) {
  return mutateQuestItem(mutation, qbnImages, reader, out);
}
