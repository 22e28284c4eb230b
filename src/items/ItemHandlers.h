#pragma once
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "items/ItemLine.h"
#include "platform/Outcome.h"
#include "savetree/CollectedRecords.h"
#include "savetree/Walk.h"

namespace savetree {}  // namespace savetree

namespace savetree {
class ChunkReader;
struct Chunk;
}  // namespace savetree

namespace items {

// The item options' per-chunk handlers, and the quest item mutation that follows its walk.

/// "-i", "-I": the listing line of an item, potion or spell.
savetree::WalkStep listItems(ItemScope& scope, const savetree::Chunk& chunk, Diagnose diagnose);

/// "-r": an item below its maximal uses gets them back, an unidentified potion its effect's
/// name; each repaired record is written back whole through reader.
savetree::WalkStep repairItem(ItemScope& scope, savetree::Chunk& chunk,
                              savetree::ChunkReader& reader);

/// "-d": the control panel's rendering detail set to the maximum, once, as soon as the walk has
/// met the record.
savetree::WalkStep updateControlPanel(std::optional<savetree::ControlPanel>& panel,
                                      savetree::ChunkReader& reader, std::ostream& out);

/// The chunk numbers "-x" dumps, in the order of the command line.
struct ChunkDumpCursor {
  const std::vector<std::string>& arguments;
  /// The next argument not matched yet.
  std::size_t next = 0;
  /// The chunk number under the cursor, once read: it is compared with every chunk until it
  /// matches, and an argument is read only once, however long.
  std::optional<std::int32_t> wanted;
};
/// "-x": the bytes of the chunk in hexadecimal when it is the next one asked for; the walk is
/// over once every number has been matched.
savetree::WalkStep dumpChunk(ChunkDumpCursor& cursor, std::uint32_t chunkNumber,
                             const savetree::Chunk& chunk, std::ostream& out);

/// "-q": quest items outside the player's containers.
savetree::WalkStep listQuestItem(ItemScope& scope, const savetree::Chunk& chunk);

/// The two item numbers of "-q item#1=item#2" and what the walk captured of them.
struct QuestMutation {
  std::int16_t target = 0;
  std::int16_t master = 0;
  savetree::QuestMutationState& state;
};
/// "-q item#1=item#2" during the walk: keeps the two records.
savetree::WalkStep captureQuestItem(QuestMutation& mutation, std::uint32_t chunkNumber,
                                    const savetree::Chunk& chunk);
/// After the walk: item#1 becomes a copy of the master item#2 and takes over its references in
/// the master's Qbn image; each record is written back through reader.
platform::Outcome mutateQuestItem(QuestMutation& mutation, const savetree::RecordStore& qbnImages,
                                  savetree::ChunkReader& reader, std::ostream& out);

/// "--item SLOT N KEY VALUE...": the chunk number N, its pairs, and what the walk met as N.
class ItemEdit {
 public:
  /// operands: N, then the keys and values.
  explicit ItemEdit(const std::vector<std::string>& operands);

  /// The run goes on when N is decimal digits alone (leading zeros allowed); else the line
  /// that refuses it is written to out and the run ends (Refused).
  platform::Outcome checkNumber(std::ostream& out) const;
  /// During the walk: keeps chunk N's record, and the player record as the walk had it then.
  savetree::WalkStep capture(const ItemScope& scope, const savetree::Chunk& chunk);
  /// After the walk: every pair checked and applied to a copy of the record, in their order,
  /// before anything is written; then the record written back whole through reader, a line for
  /// each change and the record's listing line. A refusal is one line and ends the run
  /// (Refused), and nothing is written.
  platform::Outcome apply(const ItemScope& scope, savetree::ChunkReader& reader) const;

 private:
  const std::vector<std::string>& operands_;
  /// N as the lines name it: its digits without leading zeros; empty when N is no number.
  std::string number_;
  /// N when a chunk can have it.
  std::optional<std::uint32_t> chunkNumber_;
  /// Chunk N's record bytes and their file offset, once the walk met it.
  std::optional<std::vector<std::uint8_t>> record_;
  std::uint64_t offset_ = 0;
  /// The player record's bytes as the walk had met them at chunk N, if it had.
  std::optional<std::vector<std::uint8_t>> player_;
};

}  // namespace items
