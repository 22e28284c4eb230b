#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "savetree/RecordStore.h"
#include "savetree/RecordView.h"

namespace savetree {

/// A faction record of SAVEVARS.DAT, 92 bytes.
constexpr std::size_t kFactionRecordBytes = 92;
using FactionRecord = std::array<std::uint8_t, kFactionRecordBytes>;
/// Faction record fields: the name text, the 16-bit faction id, the 8-bit guild type.
constexpr std::size_t kFactionNameOffset = 3;
constexpr std::size_t kFactionIdOffset = 33;
constexpr std::size_t kFactionGuildTypeOffset = 55;
inline RecordView factionView(const FactionRecord& record) {
  return RecordView(record.data(), record.size());
}

/// The 16-bit id of the faction that a guild membership record belongs to.
constexpr std::size_t kMembershipFactionOffset = 74;

/// The player record (type 3) as the walk met it: its bytes, their offset and its chunk number.
struct KeptPlayer {
  std::vector<std::uint8_t> bytes;
  std::uint64_t offset = 0;
  std::uint32_t chunkNumber = 0;
};

/// The guild membership (type 10) records kept by the collector, and the Qbn image (type 14)
/// records: in a RecordStore each.

/// The faction records that memberships name, looked up once per faction id: none for a
/// faction that SAVEVARS.DAT does not hold.
using FactionLookups = std::map<std::int16_t, std::optional<FactionRecord>>;

// The Qbn image record: the number of the quest it belongs to, the quest's name, and its data,
// in which item references are 32-bit chunk IDs at any byte position.
constexpr std::size_t kQbnImageQuestOffset = 71;
constexpr std::size_t kQbnImageNameOffset = 77;
constexpr std::size_t kQbnImageDataOffset = 87;

/// The control panel (type 23) record.
struct ControlPanel {
  std::vector<std::uint8_t> bytes;
  std::uint64_t offset = 0;
  bool written = false;
};

/// The kept copy of the bank accounts (type 25) record: its offset and its first 877 bytes,
/// zeros where the record is shorter.
constexpr std::size_t kBankAccountsBytes = 877;
struct BankAccounts {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
  RecordView view() const { return RecordView(bytes); }
};

/// The walk state shared by the collector and the item handlers; one per run.
struct WalkState {
  std::uint32_t chunkNumber = 0;
  std::uint16_t lastNonItemType = 0;
  std::uint32_t currentContainer = 0xFFFFFFFE;
  std::uint32_t previousContainer = 0xFFFFFFFF;
  std::uint32_t containerSeen = 0;
  std::uint32_t cartContainer = 0;
  bool originalClassSeen = false;
  std::uint32_t itemsReported = 0;
};

/// A record captured for the quest item mutation: its first 178 bytes and its offset.
struct CapturedItem {
  std::vector<std::uint8_t> bytes;
  std::uint64_t offset = 0;
  std::uint32_t size = 0;  // the record's own size
};

struct QuestMutationState {
  std::optional<CapturedItem> target;
  std::optional<CapturedItem> master;
  std::uint32_t oldMasterId = 0;
};

}  // namespace savetree
