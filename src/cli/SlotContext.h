#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/SlotReader.h"
#include "commandline/Parser.h"
#include "items/ItemHandlers.h"
#include "items/SpellTable.h"
#include "platform/ErrorReport.h"
#include "platform/Outcome.h"
#include "player/Dagger.h"
#include "player/FactionSet.h"
#include "store/SlotWrite.h"
#include "text/ColumnPrinter.h"

namespace cli {

/// The run's context for one slot, built once per run: the reader (the walk, the collector and
/// the player record) and, for a command that writes, the store's edit of the slot's files,
/// with what the commands keep beside them.
class SlotContext {
 public:
  SlotContext(const SaveSlot& slot, const commandline::Invocation& invocation, Writes writes,
              const WalkSettings& settings, std::ostream& out, std::ostream& err, Outputs& outputs);
  SlotContext(const SlotContext&) = delete;
  SlotContext& operator=(const SlotContext&) = delete;

  /// Walks SAVETREE.DAT: each chunk goes to the collector, then to handler (if any).
  platform::Outcome walk(ChunkHandler handler);
  /// Ends the reading of SAVETREE.DAT by closing it; a failure is reported and ends the run
  /// (StoreOrOutputFailed).
  platform::Outcome closeSaveTree();
  /// The edit after the walk: SAVETREE.DAT read again from its start, edit made, and the file
  /// closed, which ends its edit (the slot's commit follows).
  platform::Outcome editAfterWalk(platform::Outcome (*edit)(SlotContext& context));
  /// Commits the edit of the slot's files together through the write protocol (nothing when no
  /// byte changed); with dryRun, everything but the commit. Nothing for a command that reads.
  /// The commit records the edit in the slot's history as made by commandLine.
  platform::Outcome commit(bool dryRun, const std::string& commandLine);
  /// After a failed allocation: the slot's files as they were.
  void abandon();

  const commandline::Invocation& invocation() const { return invocation_; }
  const SaveSlot& slot() const { return slot_; }
  std::ostream& out() const { return out_; }
  const platform::ErrorReporter& errors() const { return errors_; }
  Outputs& outputs() { return outputs_; }
  SlotReader& reader() { return reader_; }
  const SlotReader& reader() const { return reader_; }
  /// The new contents of the slot's files in the store's edit of the slot: refused for a
  /// command that reads.
  store::StagedFile& saveTreeEdit() { return edit_.file(0); }
  store::StagedFile& saveVarsEdit() { return edit_.file(1); }

  // What the commands keep for the run.
  void loadSpells() { spells_ = items::SpellTable::load(slot_.spellsPath); }
  const items::SpellTable& spells() const { return spells_; }
  /// What the item handlers see; its player view follows the player record.
  items::ItemScope& items() { return items_; }
  items::ChunkDumpCursor& dump() { return dump_; }
  items::QuestMutation& questMutation() { return mutation_; }
  items::ItemEdit& itemEdit() { return itemEdit_; }
  /// The run's difficulty sum, 16.16 fixed point.
  std::int32_t& difficultySum() { return difficultySum_; }
  text::ColumnPrinter& columns() { return columns_; }
  player::FactionSet& factions() { return factions_; }

 private:
  savetree::WalkStep handleChunk(ChunkHandler handler, savetree::Chunk& chunk);

  const commandline::Invocation& invocation_;
  const SaveSlot& slot_;
  std::ostream& out_;
  platform::ErrorReporter errors_;
  Outputs& outputs_;
  /// The store's edit of the slot's two files; one that writes nothing for a command that reads.
  bool writes_;
  store::SlotEdit edit_;
  SlotReader reader_;
  items::SpellTable spells_;
  items::ItemScope items_;
  items::ChunkDumpCursor dump_;
  savetree::QuestMutationState mutationState_;
  items::QuestMutation mutation_;
  items::ItemEdit itemEdit_;
  std::int32_t difficultySum_ = player::kDifficultySumStart;
  text::ColumnPrinter columns_;
  player::FactionSet factions_;
};

}  // namespace cli
