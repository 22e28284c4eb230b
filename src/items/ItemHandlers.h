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

class ChunkReader;
struct Chunk;

// The item options' per-chunk handlers, and the quest item mutation that follows its walk.

/// "-i", "-I": the listing line of an item, potion or spell.
WalkStep listItems(ItemScope& scope, const Chunk& chunk, Diagnose diagnose);

/// "-r": an item below its maximal uses gets them back, an unidentified potion its effect's
/// name; each repaired record is written back whole through reader.
WalkStep repairItem(ItemScope& scope, Chunk& chunk, ChunkReader& reader);

/// "-d": the control panel's rendering detail set to the maximum, once, as soon as the walk has
/// met the record.
WalkStep updateControlPanel(std::optional<ControlPanel>& panel, ChunkReader& reader,
                            std::ostream& out);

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
WalkStep dumpChunk(ChunkDumpCursor& cursor, std::uint32_t chunkNumber, const Chunk& chunk,
                   std::ostream& out);

/// "-q": quest items outside the player's containers.
WalkStep listQuestItem(ItemScope& scope, const Chunk& chunk);

/// The two item numbers of "-q item#1=item#2" and what the walk captured of them.
struct QuestMutation {
  std::int16_t target = 0;
  std::int16_t master = 0;
  QuestMutationState& state;
};
/// "-q item#1=item#2" during the walk: keeps the two records.
WalkStep captureQuestItem(QuestMutation& mutation, std::uint32_t chunkNumber, const Chunk& chunk);
/// After the walk: item#1 becomes a copy of the master item#2 and takes over its references in
/// the master's Qbn image; each record is written back through reader.
platform::Outcome mutateQuestItem(QuestMutation& mutation, const RecordStore& qbnImages,
                                  ChunkReader& reader, std::ostream& out);
