#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/RunConfig.h"
#include "items/SpellTable.h"
#include "platform/BackupFile.h"
#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "player/PlayerRecord.h"
#include "savetree/ChunkReader.h"
#include "savetree/CollectedRecords.h"
#include "sheet/FactionSet.h"
#include "text/ColumnPrinter.h"

/// The run's state for one slot. Every per-chunk handler and every action is an operation of
/// it; it owns everything the walk collected, and releases it when the run ends.
class SlotContext {
 public:
  SlotContext(const RunConfig& config, const SaveSlot& slot, std::ostream& out, std::ostream& err,
              std::vector<std::string> remainingArguments);
  virtual ~SlotContext() = default;
  SlotContext(const SlotContext&) = delete;
  SlotContext& operator=(const SlotContext&) = delete;

  // Per-chunk handlers. The collector heads every handler list.
  bool collect(Chunk& chunk);
  bool ItemListing(Chunk& chunk);
  bool ItemRepair(Chunk& chunk);
  bool ChunkDump(Chunk& chunk);
  bool ControlPanelUpdate(Chunk& chunk);
  bool QuestItemListing(Chunk& chunk);
  bool QuestItemCapture(Chunk& chunk);

  // Actions, run after the walk.
  void printCharacterSheet(std::ostream& out);
  void TclExport(std::ostream& out);
  void PlayerModification(std::ostream& out);
  void GuildRevocation(std::ostream& out);
  void QuestItemMutation(std::ostream& out);

  /// Ends the run with status; the first status set holds.
  void endRun(int status) {
    if (!endStatus) endStatus = status;
  }
  bool ended() const { return endStatus.has_value(); }
  /// Marks the run failed without ending it: it goes on to its "-- Done." line and then
  /// exits with status; the first status set holds.
  void failRun(int status) {
    if (finishStatus == 0) finishStatus = status;
  }

  const RunConfig& config;
  const SaveSlot& slot;
  std::ostream& out;
  platform::ErrorReporter errors;
  std::vector<std::string> remainingArguments;
  /// The next remaining argument the chunk dump has not matched yet.
  std::size_t argumentCursor = 0;
  /// The chunk number under the cursor, once read: it is compared with every chunk until it
  /// matches, and an argument is read only once, however long.
  std::optional<std::int32_t> wantedChunk;

  platform::BackupFile saveTreeBackup;
  platform::BackupFile saveVarsBackup;
  ChunkReader reader;
  SpellTable spellTable;

  std::unique_ptr<PlayerRecord> player;
  std::deque<GuildMembership> guildMemberships;  // newest first
  std::optional<BankAccounts> bankAccounts;
  std::deque<QbnImage> qbnImages;  // newest first
  std::optional<ControlPanel> controlPanel;
  WalkState walk;
  QuestMutationState mutation;

  /// The run's difficulty sum, 16.16 fixed point.
  std::int32_t difficultySum = 65536;
  ColumnPrinter columns;
  int labelWidth = 32;
  FactionSet factions;

  /// "player.qbn" for "-Q"; not open otherwise.
  platform::BinaryFile* qbnOutput = nullptr;

  std::optional<int> endStatus;
  /// The exit status after the "-- Done." line: 0, or what failRun set.
  int finishStatus = 0;
};
