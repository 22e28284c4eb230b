/*
 * Passes each chunk to the collector, then brings the player record and its cached view up to date
 * when the chunk's type can change them.
 */
#include "cli/SlotReader.h"

using namespace savetree;
using namespace player;

namespace cli {

SlotReader::SlotReader(store::StagedFile& saveTree, platform::BinaryFile::Mode mode,
                       std::ostream& out, const platform::ErrorReporter& errors,
                       Collector::Options options, platform::BinaryFile* qbnOutput)
    : chunks_(saveTree, mode, errors), collector_(walk_, out, errors, options, qbnOutput) {}

WalkStep SlotReader::collect(Chunk& chunk) {
  const std::uint8_t type = chunk.type();  // before the collector takes the bytes
  const WalkStep step = collector_.collect(chunk);
  if (!changesPlayerRecord(type)) return step;
  followPlayerRecord(player_, collector_.takePlayer(), walk_);
  // Taken anew after each such chunk, as playerView() hands out this member's address; still unset
  // while no record is met.
  if (player_) playerView_ = player_->view();
  return step;
}

}  // namespace cli
