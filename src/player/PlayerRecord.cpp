/*
 * Chooses the class that represents the player record and replaces the object when the walk learns
 * more. The race byte is read first, because the bytes are then moved into the new object.
 */
#include "player/PlayerRecord.h"

#include "savetree/RecordHeader.h"

using namespace savetree;

namespace player {

std::unique_ptr<PlayerRecord> makePlayerRecord(std::vector<std::uint8_t> bytes,
                                               std::uint64_t offset, std::uint32_t chunkNumber,
                                               bool originalClassSeen) {
  const std::uint8_t race = RecordView(bytes).u8At(kRaceOffset);
  if (race == 8) {
    return std::make_unique<VampirePlayerRecord>(std::move(bytes), offset, chunkNumber);
  }
  // A vampire has returned by now, so the flag cannot turn one into a lycanthrope.
  if (race == 9 || originalClassSeen) {
    return std::make_unique<LycanthropePlayerRecord>(std::move(bytes), offset, chunkNumber);
  }
  return std::make_unique<PlayerRecord>(std::move(bytes), offset, chunkNumber);
}

void followPlayerRecord(std::unique_ptr<PlayerRecord>& player, std::optional<KeptPlayer> kept,
                        const WalkState& walk) {
  if (kept) {
    player = makePlayerRecord(std::move(kept->bytes), kept->offset, kept->chunkNumber,
                              walk.originalClassSeen);
    return;
  }
  if (!player || !walk.originalClassSeen) return;
  const std::uint64_t offset = player->offset();
  const std::uint32_t chunkNumber = player->chunkNumber();
  // Carried over to the rebuilt object, which starts as not written; otherwise modifyPlayer()
  // would apply its changes a second time.
  const bool written = player->written();
  player = makePlayerRecord(player->releaseBytes(), offset, chunkNumber, true);
  player->setWritten(written);
}

}  // namespace player
