#include "player/PlayerRecord.h"

std::unique_ptr<PlayerRecord> makePlayerRecord(std::vector<std::uint8_t> bytes,
                                               std::uint64_t offset, std::uint32_t chunkNumber,
                                               bool originalClassSeen) {
  const std::uint8_t race = RecordView(bytes).u8At(138);
  if (race == 8) {
    return std::make_unique<VampirePlayerRecord>(std::move(bytes), offset, chunkNumber);
  }
  if (race == 9 || originalClassSeen) {
    return std::make_unique<LycanthropePlayerRecord>(std::move(bytes), offset, chunkNumber);
  }
  return std::make_unique<PlayerRecord>(std::move(bytes), offset, chunkNumber);
}
