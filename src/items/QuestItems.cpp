#include <algorithm>
#include <ostream>

#include "cli/SlotContext.h"
#include "items/ItemLine.h"
#include "items/ItemRecord.h"
#include "savetree/RecordHeader.h"
#include "text/TextFormat.h"

namespace {

// Fields the mutation sets, as offsets from the type code.
constexpr std::size_t kHeaderWord27 = 27;
constexpr std::size_t kHeaderWord29 = 29;
constexpr std::size_t kHeaderValue51 = 51;
/// The master's body that the target takes over: bytes 71 to 176; byte 177 stays the target's.
constexpr std::size_t kBodyOffset = ItemField::kName;
constexpr std::size_t kBodyBytes = 106;

// The Qbn image record: the quest it belongs to, and its data, in which item references are
// 32-bit chunk IDs at any byte position.
constexpr std::size_t kImageQuestOffset = 71;
constexpr std::size_t kImageDataOffset = 87;

bool isCapturedType(std::uint8_t type) {
  return type == RecordType::Item || type == RecordType::Spell || type == RecordType::Potion;
}

/// A chunk sequence number against an item number of the command line, sign-extended.
bool isChunkNumber(std::uint32_t chunkNumber, std::int16_t itemNumber) {
  return chunkNumber == static_cast<std::uint32_t>(static_cast<std::int32_t>(itemNumber));
}

CapturedItem capture(const Chunk& chunk) {
  CapturedItem item;
  const std::size_t kept = std::min(chunk.data->size(), ItemField::kRecordBytes);
  item.bytes.assign(chunk.data->begin(), chunk.data->begin() + static_cast<std::ptrdiff_t>(kept));
  item.offset = chunk.offset;
  item.size = chunk.size;
  return item;
}

}  // namespace

bool SlotContext::QuestItemListing(Chunk& chunk) {
  if (!chunk.hasData()) return true;
  const RecordView record = chunk.view();
  if (record.u8At(kTypeOffset) != RecordType::Item || record.u8At(kQuestNumberOffset) == 0) {
    return true;
  }
  // Quest items in the player's containers (parents between the two bounds) are not listed.
  const std::uint32_t parent = record.u32At(kParentIdOffset);
  if (parent > kQuestMasterParent && parent < kQuestListingBound) return true;
  // No container header: the listing sees the current container as already headed.
  walk.currentContainer = walk.previousContainer;
  listItemChunk(*this, chunk, Diagnose::On);
  return true;
}

bool SlotContext::QuestItemCapture(Chunk& chunk) {
  if (!chunk.hasData() || !isCapturedType(chunk.type())) return true;
  if (isChunkNumber(walk.chunkNumber, config.mutateItem)) mutation.target = capture(chunk);
  if (isChunkNumber(walk.chunkNumber, config.masterItem)) mutation.master = capture(chunk);
  return true;
}

void SlotContext::QuestItemMutation(std::ostream&) {
  if (!mutation.target || mutation.target->offset == 0) {
    out << "Did not encounter the requested item record (";
    putDec(out, config.mutateItem);
    out << ") to mutate.\n";
    endRun(1);
    return;
  }
  if (!mutation.master) {
    out << "Did not encounter the requested master item record (";
    putDec(out, config.masterItem);
    out << ").\n";
    endRun(1);
    return;
  }
  const std::pair<const CapturedItem*, std::int16_t> captured[] = {
      {&*mutation.target, config.mutateItem}, {&*mutation.master, config.masterItem}};
  for (const auto& [item, number] : captured) {
    if (item->size < ItemField::kRecordBytes) {
      out << "Item record (";
      putDec(out, number);
      out << ") is too short to mutate.\n";
      endRun(1);
      return;
    }
  }

  std::vector<std::uint8_t> target = mutation.target->bytes;
  std::vector<std::uint8_t> master = mutation.master->bytes;
  const RecordView masterView(master);
  mutation.oldMasterId = masterView.u32At(kChunkIdOffset);
  const std::uint32_t targetId = RecordView(target).u32At(kChunkIdOffset);
  putU16At(target, kHeaderWord27, masterView.u16At(kHeaderWord27));
  putU16At(target, kHeaderWord29, 0);
  putU32At(master, kChunkIdOffset, targetId);
  putU8At(target, kQuestNumberOffset, masterView.u8At(kQuestNumberOffset));
  putU32At(target, kHeaderValue51, targetId);
  putU32At(master, kHeaderValue51, targetId);
  const RecordView body = masterView.slice(kBodyOffset, kBodyBytes);
  putBytesAt(target, kBodyOffset, body.data(), body.size());

  // Each write is checked; a failed one puts the file back whole, so that the quest never
  // points at an ID that no longer exists.
  if (!reader.writeBack(mutation.target->offset, target.data(), target.size())) return;
  if (!reader.writeBack(mutation.master->offset, master.data(), master.size())) return;

  const std::uint8_t quest = RecordView(target).u8At(kQuestNumberOffset);
  const auto image = std::find_if(qbnImages.begin(), qbnImages.end(), [&](const QbnImage& node) {
    return node.view().u8At(kImageQuestOffset) == quest;
  });
  if (image == qbnImages.end()) {
    out << "No quest corresponds to the master quest item.\n";
    return;
  }
  // Every position from the data's start whose four bytes lie before the image's last byte;
  // the last four bytes are never read as one value.
  std::vector<std::uint8_t> bytes = image->bytes;
  std::uint32_t changed = 0;
  for (std::size_t p = kImageDataOffset; p + 5 <= bytes.size(); ++p) {
    if (RecordView(bytes).u32At(p) != mutation.oldMasterId) continue;
    putU32At(bytes, p, targetId);
    ++changed;
  }
  if (!reader.writeBack(image->offset, bytes.data(), bytes.size())) return;
  out << "-- Changed " << changed << " item references in Qbn image.\n";
}
