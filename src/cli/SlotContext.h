#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/RunConfig.h"
#include "items/ItemHandlers.h"
#include "items/SpellTable.h"
#include "platform/ErrorReport.h"
#include "store/FileEdit.h"
#include "platform/Files.h"
#include "platform/Outcome.h"
#include "store/ProtocolEdit.h"
#include "store/SlotWrite.h"
#include "player/Dagger.h"
#include "player/FactionSet.h"
#include "player/PlayerRecord.h"
#include "savetree/ChunkReader.h"
#include "savetree/CollectedRecords.h"
#include "savetree/Collector.h"
#include "savetree/Walk.h"
#include "text/ColumnPrinter.h"

/// The run's state for one slot: the walk's state and the records it kept, the difficulty sum,
/// the column printer, and the edits of the slot files. Its handlers and
/// actions hand each option to the function of its feature.
class SlotContext {
 public:
  SlotContext(const RunConfig& config, const SaveSlot& slot, std::ostream& out, std::ostream& err,
              std::vector<std::string> remainingArguments);
  SlotContext(const SlotContext&) = delete;
  SlotContext& operator=(const SlotContext&) = delete;

  /// "-Q": the collector copies each Qbn image to qbnOutput.
  void sendQbnImagesTo(platform::BinaryFile* qbnOutput);
  /// Walks SAVETREE.DAT with the handlers in list order.
  platform::Outcome walkWith(const std::vector<SlotHandler>& handlers);
  /// What handlers make of one chunk, in turn until one ends the walk.
  WalkStep handleChunk(const std::vector<SlotHandler>& handlers, Chunk& chunk);

  // Per-chunk handlers. The collector heads every handler list.
  WalkStep collect(Chunk& chunk);
  WalkStep ItemListing(Chunk& chunk);
  WalkStep ItemRepair(Chunk& chunk);
  WalkStep ChunkDump(Chunk& chunk);
  WalkStep ControlPanelUpdate(Chunk& chunk);
  WalkStep QuestItemListing(Chunk& chunk);
  WalkStep QuestItemCapture(Chunk& chunk);

  // Actions, run after the walk.
  platform::Outcome printCharacterSheet(std::ostream& out);
  platform::Outcome TclExport(std::ostream& out);
  platform::Outcome PlayerModification(std::ostream& out);
  platform::Outcome GuildRevocation(std::ostream& out);
  platform::Outcome QuestItemMutation(std::ostream& out);

  const RunConfig& config;
  const SaveSlot& slot;
  std::ostream& out;
  platform::ErrorReporter errors;
  std::vector<std::string> remainingArguments;

  /// The edit of the slot's two files, committed together by the run (Run::runSlot).
  store::SlotEdit slotEdit;
  store::ProtocolEdit saveTreeEdit;
  store::ProtocolEdit saveVarsEdit;
  ChunkReader reader;
  SpellTable spellTable;

  WalkState walk;
  /// The collector owns the records it kept; the references name them.
  Collector collector;
  const RecordStore& guildMemberships;  // newest first, as all kept records
  const std::optional<BankAccounts>& bankAccounts;
  const RecordStore& qbnImages;
  std::optional<ControlPanel>& controlPanel;
  /// The player record, once the walk has met it, in the variant the walk so far chooses.
  std::unique_ptr<PlayerRecord> player;

  /// What the item handlers see; its player view follows the player record.
  ItemScope items;
  ChunkDumpCursor dump;
  QuestMutationState mutationState;
  QuestMutation mutation;

  /// The run's difficulty sum, 16.16 fixed point.
  std::int32_t difficultySum = kDifficultySumStart;
  ColumnPrinter columns;
  FactionSet factions;

 private:
  /// The view of the player record for the item lines.
  RecordView playerView_;
};
