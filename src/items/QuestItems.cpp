#include <algorithm>
#include <ostream>

#include "items/ItemHandlers.h"
#include "items/ItemLine.h"
#include "items/ItemRecord.h"
#include "savetree/ChunkReader.h"
#include "savetree/RecordHeader.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace items {

namespace {

// Fields the mutation sets, as offsets from the type code.
constexpr std::size_t kHeaderWord27 = 27;
constexpr std::size_t kHeaderWord29 = 29;
constexpr std::size_t kHeaderValue51 = 51;
/// The master's body that the target takes over: bytes 71 to 176; byte 177 stays the target's.
constexpr std::size_t kBodyOffset = ItemField::kName;
constexpr std::size_t kBodyBytes = 106;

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

WalkStep listQuestItem(ItemScope& scope, const Chunk& chunk) {
  if (!chunk.hasData()) return WalkStep::next();
  const RecordView record = chunk.view();
  if (record.u8At(kTypeOffset) != RecordType::Item || record.u8At(kQuestNumberOffset) == 0) {
    return WalkStep::next();
  }
  // Quest items in the player's containers (parents between the two bounds) are not listed.
  const std::uint32_t parent = record.u32At(kParentIdOffset);
  if (parent > kQuestMasterParent && parent < kQuestListingBound) return WalkStep::next();
  // No container header: the listing sees the current container as already headed.
  scope.walk.currentContainer = scope.walk.previousContainer;
  listItemChunk(scope, chunk, Diagnose::On);
  return WalkStep::next();
}

WalkStep captureQuestItem(QuestMutation& mutation, std::uint32_t chunkNumber, const Chunk& chunk) {
  if (!chunk.hasData() || !isItemLike(chunk.type())) return WalkStep::next();
  if (isChunkNumber(chunkNumber, mutation.target)) mutation.state.target = capture(chunk);
  if (isChunkNumber(chunkNumber, mutation.master)) mutation.state.master = capture(chunk);
  return WalkStep::next();
}

namespace {

/// The run goes on when the captured records can be mutated; else it ends (Refused) after the
/// line that says why.
platform::Outcome refuseMutation(const QuestMutation& mutation, std::ostream& out) {
  const platform::Outcome refused = platform::Outcome::end(platform::ExitStatus::Refused);
  const QuestMutationState& state = mutation.state;
  if (!state.target || state.target->offset == 0) {
    out << "Did not encounter the requested item record (";
    putDec(out, mutation.target);
    out << ") to mutate.\n";
    return refused;
  }
  if (!state.master) {
    out << "Did not encounter the requested master item record (";
    putDec(out, mutation.master);
    out << ").\n";
    return refused;
  }
  const std::pair<const CapturedItem*, std::int16_t> captured[] = {
      {&*state.target, mutation.target}, {&*state.master, mutation.master}};
  for (const auto& [item, number] : captured) {
    if (item->size < ItemField::kRecordBytes) {
      out << "Item record (";
      putDec(out, number);
      out << ") is too short to mutate.\n";
      return refused;
    }
  }
  return platform::Outcome::goOn();
}

/// The master's Qbn image with every reference to the old master ID turned into targetId,
/// written back; the count of changed references goes to out.
platform::Outcome retargetQbnImage(const KeptRecord& image, std::uint32_t oldMasterId,
                                   std::uint32_t targetId, ChunkReader& reader, std::ostream& out) {
  // Every position from the data's start whose four bytes lie before the image's last byte;
  // the last four bytes are never read as one value.
  std::vector<std::uint8_t> bytes(image.view.data(), image.view.data() + image.view.size());
  std::uint32_t changed = 0;
  for (std::size_t p = kQbnImageDataOffset; p + 5 <= bytes.size(); ++p) {
    if (RecordView(bytes).u32At(p) != oldMasterId) continue;
    putU32At(bytes, p, targetId);
    ++changed;
  }
  const platform::Outcome written = reader.writeBack(image.offset, bytes.data(), bytes.size());
  if (written.ended()) return written;
  out << "-- Changed " << changed << " item references in Qbn image.\n";
  return written;
}

}  // namespace

platform::Outcome mutateQuestItem(QuestMutation& mutation, const RecordStore& qbnImages,
                                  ChunkReader& reader, std::ostream& out) {
  if (const platform::Outcome refusal = refuseMutation(mutation, out); refusal.ended()) {
    return refusal;
  }
  QuestMutationState& state = mutation.state;
  std::vector<std::uint8_t> target = state.target->bytes;
  std::vector<std::uint8_t> master = state.master->bytes;
  const RecordView masterView(master);
  state.oldMasterId = masterView.u32At(kChunkIdOffset);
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
  platform::Outcome written = reader.writeBack(state.target->offset, target.data(), target.size());
  if (!written.ended()) {
    written = reader.writeBack(state.master->offset, master.data(), master.size());
  }
  if (written.ended()) return written;

  const std::uint8_t quest = RecordView(target).u8At(kQuestNumberOffset);
  std::optional<platform::Outcome> retargeted;
  qbnImages.newestFirst([&](const KeptRecord& image) {
    if (image.view.u8At(kQbnImageQuestOffset) != quest) return true;
    retargeted = retargetQbnImage(image, state.oldMasterId, targetId, reader, out);
    return false;
  });
  if (!retargeted) {
    out << "No quest corresponds to the master quest item.\n";
    return platform::Outcome::goOn();
  }
  return *retargeted;
}

}  // namespace items
