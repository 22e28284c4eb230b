#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/Outcome.h"
#include "player/PlayerRecord.h"
#include "savetree/ChunkReader.h"
#include "savetree/Collector.h"
#include "savetree/RecordView.h"
#include "savetree/Walk.h"
#include "store/SlotWrite.h"

namespace cli {

/// The walk of SAVETREE.DAT: its chunks, the walk's state, the records the collector keeps and
/// the player record. It reads the file and nothing else: the records that a command writes
/// back go into the new content it is given (SAVETREE.DAT's in the store's edit of the slot).
class SlotReader {
 public:
  /// The chunks of saveTree's file, opened in mode; the collector's lines go to out.
  SlotReader(store::StagedFile& saveTree, platform::BinaryFile::Mode mode, std::ostream& out,
             const platform::ErrorReporter& errors, savetree::Collector::Options options,
             platform::BinaryFile* qbnOutput);
  SlotReader(const SlotReader&) = delete;
  SlotReader& operator=(const SlotReader&) = delete;

  /// Walks the file: each chunk goes to the collector, then to handle (a callable taking a
  /// Chunk& and giving a WalkStep) unless the collector ended the walk.
  template <class Handle>
  platform::Outcome walk(Handle&& handle) {
    return savetree::walk(chunks_, [this, &handle](savetree::Chunk& chunk) {
      const savetree::WalkStep step = collect(chunk);
      return step.walkGoesOn() ? handle(chunk) : step;
    });
  }
  /// The collector's part of each chunk: the walk's state, the kept records, the player record.
  savetree::WalkStep collect(savetree::Chunk& chunk);

  const savetree::WalkState& state() const { return walk_; }
  savetree::WalkState& state() { return walk_; }
  /// The player record once the walk has met it, in the variant the walk so far chooses.
  const player::PlayerRecord* player() const { return player_.get(); }
  player::PlayerRecord* player() { return player_.get(); }
  /// The player record's bytes as the item lines read them; null before the walk met it.
  const savetree::RecordView* playerView() const { return player_ ? &playerView_ : nullptr; }
  /// The records the collector kept (it owns them).
  const savetree::Collector& records() const { return collector_; }
  savetree::Collector& records() { return collector_; }
  /// The chunk stream; the records written back go through it.
  savetree::ChunkReader& chunks() { return chunks_; }

 private:
  savetree::ChunkReader chunks_;
  savetree::WalkState walk_;
  savetree::Collector collector_;
  std::unique_ptr<player::PlayerRecord> player_;
  savetree::RecordView playerView_;
};

}  // namespace cli
