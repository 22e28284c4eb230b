/*
 * Sorts the chunks of a walk by type code, moving records into the collector's own members and
 * container IDs into the shared WalkState. collect is the entry point and counts a chunk before it
 * can return early, so chunk numbers also cover items and ignored records. Depending on
 * keepChunkData, keeping a record may empty the chunk for the handlers after it. A failed write of
 * a Qbn image is the one case that ends the run from here.
 */
#include "savetree/Collector.h"

#include <algorithm>
#include <ostream>

#include "savetree/ContainerIds.h"
#include "savetree/Diagnostics.h"
#include "savetree/RecordHeader.h"
#include "text/TextFormat.h"

using namespace text;

namespace savetree {

namespace {

bool isContainerType(std::uint8_t type) {
  return type == RecordType::MagicFoes || type == RecordType::QbnPlace ||
         type == RecordType::Corpse || type == RecordType::Container;
}

}  // namespace

// The chunk must hold data, as both branches dereference it. Once the bytes are taken, a
// RecordView made from the chunk earlier may dangle, because take can reallocate them.
std::vector<std::uint8_t> Collector::keep(Chunk& chunk) const {
  return options_.keepChunkData ? *chunk.data : chunk.take();
}

WalkStep Collector::collect(Chunk& chunk) {
  ++walk_.chunkNumber;
  const RecordView record = chunk.view();
  const std::uint8_t type = record.u8At(kTypeOffset);
  if (options_.diagnose) printChunkDiagnostic(out_, chunk);
  // Items, spells and potions leave lastNonItemType alone, so it still tells which record they
  // follow.
  if (isItemLike(type)) return WalkStep::next();
  walk_.lastNonItemType = type;
  if (!chunk.hasData()) return WalkStep::next();

  switch (type) {
    case RecordType::Player:
      // The flag decides, not player_: takePlayer empties player_, and a later player record must
      // still be ignored.
      if (playerSeen_) {
        out_ << "-- Encountered 2nd player record at 0x";
        putHex(out_, static_cast<std::uint32_t>(chunk.offset));
        out_ << "--ignoring it.\n";
        return WalkStep::next();
      }
      playerSeen_ = true;
      player_ = KeptPlayer{keep(chunk), chunk.offset, walk_.chunkNumber};
      return WalkStep::next();
    case RecordType::Guild:
      collectGuildMembership(chunk);
      return WalkStep::next();
    case RecordType::QbnImage:
      return collectQbnImage(chunk);
    case RecordType::ControlPanel: {
      // A later control panel record replaces an earlier one, and its written flag starts as false
      // again.
      ControlPanel panel;
      panel.offset = chunk.offset;
      panel.bytes = keep(chunk);
      controlPanel_ = std::move(panel);
      return WalkStep::next();
    }
    case RecordType::BankAccounts: {
      BankAccounts accounts;
      accounts.offset = chunk.offset;
      // Zeros go in first to pad a short record: one of 500 bytes leaves the last 377 at zero.
      // This copy leaves the chunk its data.
      accounts.bytes.assign(kBankAccountsBytes, 0);
      std::copy_n(chunk.data->begin(), std::min(kBankAccountsBytes, chunk.data->size()),
                  accounts.bytes.begin());
      bankAccounts_ = std::move(accounts);
      return WalkStep::next();
    }
    case RecordType::OriginalClass:
      walk_.originalClassSeen = true;
      return WalkStep::next();
    default:
      if (isContainerType(type)) followContainer(record, type);
      return WalkStep::next();
  }
}

void Collector::collectGuildMembership(Chunk& chunk) {
  if (options_.diagnose) {
    out_ << "-- Noticed guild membership at 0x";
    putHex(out_, static_cast<std::uint32_t>(chunk.offset));
    out_ << " (" << walk_.chunkNumber << ") for ";
    putDec(out_, chunk.view().s16At(kMembershipFactionOffset));
    out_ << '\n';
  }
  keepIn(guildMemberships_, chunk);
}

void Collector::keepIn(RecordStore& store, Chunk& chunk) const {
  // A large record's buffer goes over as it is, so that no copy of it lies beside the buffer;
  // a small one is copied, and the buffer stays with the reader for the next record.
  if (!options_.keepChunkData && chunk.data->size() > RecordStore::kLargeRecordBytes) {
    store.adopt(chunk.offset, std::move(*chunk.data));
    // A moved-from vector would still count as present in the optional, so hasData would stay true
    // without this reset.
    chunk.data.reset();
  } else {
    store.add(chunk.offset, *chunk.data);
  }
}

WalkStep Collector::collectQbnImage(Chunk& chunk) {
  if (options_.extractQuests && qbnOutput_ != nullptr && qbnOutput_->isOpen()) {
    std::uint8_t length[4];
    // The length goes out lowest byte first on any host: 0x0123 becomes 23 01 00 00.
    for (int i = 0; i < 4; ++i) length[i] = static_cast<std::uint8_t>(chunk.size >> (8 * i));
    platform::Result<void> written = qbnOutput_->write(length, sizeof length);
    if (written) written = qbnOutput_->write(chunk.data->data(), chunk.data->size());
    if (written) written = qbnOutput_->flush();
    if (!written) {
      errors_.reportError("player.qbn", written.error().number);
      return WalkStep::after(platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed));
    }
  }
  keepIn(qbnImages_, chunk);
  return WalkStep::next();
}

void Collector::followContainer(const RecordView& record, std::uint8_t type) {
  // The old ID must be saved before the next line overwrites it.
  walk_.previousContainer = walk_.currentContainer;
  walk_.currentContainer = record.u32At(kChunkIdOffset);
  walk_.containerSeen = 52;
  // Only a Container record can name the cart: ID 0x00012715 is ruled out, 0x0001271D is accepted,
  // and the latest accepted one stays.
  if (type == RecordType::Container && !isNonCartContainer(walk_.currentContainer)) {
    walk_.cartContainer = walk_.currentContainer;
  }
}

}  // namespace savetree
