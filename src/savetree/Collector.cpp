#include <algorithm>
#include <ostream>

#include "cli/SlotContext.h"
#include "savetree/Diagnostics.h"
#include "savetree/RecordHeader.h"
#include "text/TextFormat.h"

namespace {

constexpr std::uint32_t kFirstNonCartContainer = 0x00012715;
constexpr std::uint32_t kLastNonCartContainer = 0x0001271C;

bool isContainerType(std::uint8_t type) {
  return type == RecordType::MagicFoes || type == RecordType::QbnPlace ||
         type == RecordType::Corpse || type == RecordType::Container;
}

}  // namespace

bool SlotContext::collect(Chunk& chunk) {
  ++walk.chunkNumber;
  const RecordView record = chunk.view();
  const std::uint8_t type = record.u8At(kTypeOffset);
  if (config.diagnose) printChunkDiagnostic(out, chunk);
  if (isItemLike(type)) return true;
  walk.lastNonItemType = type;

  // With "-x" the chunk keeps its bytes for the dump, and what is kept here is a copy.
  auto keep = [&]() { return config.keepChunkData ? *chunk.data : chunk.take(); };
  if (!chunk.hasData()) return true;

  switch (type) {
    case RecordType::Player:
      if (player) {
        out << "-- Encountered 2nd player record at 0x";
        putHex(out, static_cast<std::uint32_t>(chunk.offset));
        out << "--ignoring it.\n";
        return true;
      }
      player = makePlayerRecord(keep(), chunk.offset, walk.chunkNumber, walk.originalClassSeen);
      return true;
    case RecordType::Guild: {
      GuildMembership membership;
      membership.offset = chunk.offset;
      membership.bytes = keep();
      if (config.diagnose) {
        out << "-- Noticed guild membership at 0x";
        putHex(out, static_cast<std::uint32_t>(chunk.offset));
        out << " (" << walk.chunkNumber << ") for ";
        putDec(out, RecordView(membership.bytes).s16At(74));
        out << '\n';
      }
      guildMemberships.push_front(std::move(membership));
      return true;
    }
    case RecordType::QbnImage: {
      if (config.extractQuests && qbnOutput != nullptr && qbnOutput->isOpen()) {
        std::uint8_t length[4];
        for (int i = 0; i < 4; ++i) length[i] = static_cast<std::uint8_t>(chunk.size >> (8 * i));
        if (!qbnOutput->write(length, sizeof length) ||
            !qbnOutput->write(chunk.data->data(), chunk.data->size()) || !qbnOutput->flush()) {
          errors.reportError("player.qbn");
          endRun(4);
          return false;
        }
      }
      QbnImage image;
      image.offset = chunk.offset;
      image.size = chunk.size;
      image.bytes = keep();
      qbnImages.push_front(std::move(image));
      return true;
    }
    case RecordType::ControlPanel: {
      ControlPanel panel;
      panel.offset = chunk.offset;
      panel.bytes = keep();
      controlPanel = std::move(panel);
      return true;
    }
    case RecordType::BankAccounts: {
      BankAccounts accounts;
      accounts.offset = chunk.offset;
      accounts.bytes.assign(kBankAccountsBytes, 0);
      std::copy_n(chunk.data->begin(), std::min(kBankAccountsBytes, chunk.data->size()),
                  accounts.bytes.begin());
      bankAccounts = std::move(accounts);
      return true;
    }
    case RecordType::OriginalClass:
      walk.originalClassSeen = true;
      if (player) {
        const std::uint64_t offset = player->offset();
        const std::uint32_t chunkNumber = player->chunkNumber();
        const bool written = player->written();
        player = makePlayerRecord(player->releaseBytes(), offset, chunkNumber, true);
        player->setWritten(written);
      }
      return true;
    default:
      if (isContainerType(type)) {
        walk.previousContainer = walk.currentContainer;
        walk.currentContainer = record.u32At(kChunkIdOffset);
        walk.containerSeen = 52;
        if (type == RecordType::Container && (walk.currentContainer < kFirstNonCartContainer ||
                                              walk.currentContainer > kLastNonCartContainer)) {
          walk.cartContainer = walk.currentContainer;
        }
      }
      return true;
  }
}
