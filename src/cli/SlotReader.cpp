#include "cli/SlotReader.h"

#include <cerrno>

bool ReadOnlyFile::commit(platform::BinaryFile& file) {
  errno = 0;
  if (file.close()) return true;
  errors_.reportError(path_);
  return false;
}

SlotReader::SlotReader(store::FileEdit& saveTree, platform::BinaryFile::Mode mode,
                       std::ostream& out, const platform::ErrorReporter& errors,
                       Collector::Options options, platform::BinaryFile* qbnOutput)
    : chunks_(saveTree, mode, errors), collector_(walk_, out, errors, options, qbnOutput) {}

WalkStep SlotReader::collect(Chunk& chunk) {
  const std::uint8_t type = chunk.type();  // before the collector takes the bytes
  const WalkStep step = collector_.collect(chunk);
  if (!changesPlayerRecord(type)) return step;
  followPlayerRecord(player_, collector_.takePlayer(), walk_);
  if (player_) playerView_ = player_->view();
  return step;
}
