#include <ostream>
#include <string_view>

#include "items/ItemHandlers.h"
#include "items/ItemLine.h"
#include "items/ItemRecord.h"
#include "items/SpellTable.h"
#include "savetree/ChunkReader.h"
#include "savetree/RecordHeader.h"
#include "text/TextFormat.h"

namespace {

constexpr std::string_view kUnidentifiedPotion = "Unknown Powers";
constexpr int kNameWidth = 32;

}  // namespace

WalkStep repairItem(ItemScope& scope, Chunk& chunk, ChunkReader& reader) {
  if (!chunk.hasData()) return WalkStep::next();
  std::vector<std::uint8_t>& bytes = *chunk.data;
  const RecordView record = chunk.view();
  const std::uint8_t type = record.u8At(kTypeOffset);
  if (!isItemLike(type) || !isPossession(scope.walk, scope.allItems, record)) {
    return WalkStep::next();
  }

  if (type == RecordType::Item) {
    const std::uint16_t uses = record.u16At(ItemField::kUses);
    const std::uint16_t maxUses = record.u16At(ItemField::kMaxUses);
    // An item too short to hold its uses has nothing to repair.
    if (uses == maxUses || !record.fits(ItemField::kUses, 2)) return WalkStep::next();
    // One line for every item repaired: composed in memory, written in one piece.
    TextLine(scope.out)
        .text("Item ")
        .dec(scope.walk.chunkNumber)
        .text(" fixed: ")
        .right(record.textAt(ItemField::kName), kNameWidth)
        .text(" (")
        .dec(uses)
        .text(" --> ")
        .dec(maxUses)
        .text(")\n");
    putU16At(bytes, ItemField::kUses, maxUses);
    return WalkStep::after(reader.writeBack(chunk.offset, bytes.data(), bytes.size()));
  }

  if (type == RecordType::Potion && record.textAt(PotionField::kName) == kUnidentifiedPotion) {
    const auto name = lookupSpellName(scope.spells, record.u16At(PotionField::kFirstEffect));
    if (!name || !record.fits(PotionField::kName, 1)) return WalkStep::next();
    // The new name and its zero stay inside the record: a name that does not fit is cut.
    const std::size_t room = bytes.size() - PotionField::kName - 1;
    const std::string_view kept = name->substr(0, room);
    std::vector<std::uint8_t> text(kept.begin(), kept.end());
    text.push_back(0);
    putBytesAt(bytes, PotionField::kName, text.data(), text.size());
    return WalkStep::after(reader.writeBack(chunk.offset, bytes.data(), bytes.size()));
  }
  return WalkStep::next();
}
