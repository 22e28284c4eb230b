#include <charconv>
#include <cstring>
#include <ostream>
#include <string_view>

#include "items/ItemHandlers.h"
#include "items/ItemLine.h"
#include "items/ItemRecord.h"
#include "items/SpellTable.h"
#include "savetree/ChunkReader.h"
#include "savetree/RecordHeader.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace items {

namespace {

constexpr std::string_view kUnidentifiedPotion = "Unknown Powers";
constexpr std::size_t kNameWidth = 32;
constexpr char kBlanks[kNameWidth + 1] = "                                ";
// Names up to this long go into the line in place; a longer one (a record that says so) is
// printed piece by piece.
constexpr std::size_t kLongestPlacedName = 160;

char* placeText(char* at, std::string_view text) {
  text::copyBytes(at, text.data(), text.size());
  return at + text.size();
}

// "Item 123 fixed:       Dagger (17 --> 30)": printed for every item repaired, so composed in
// place and written in one piece (hand-written for speed: no stream call but the one write).
void printRepair(std::ostream& out, std::uint32_t chunkNumber, std::string_view name,
                 std::uint16_t uses, std::uint16_t maxUses) {
  if (name.size() > kLongestPlacedName) {
    TextLine(out)
        .text("Item ")
        .dec(chunkNumber)
        .text(" fixed: ")
        .right(name, kNameWidth)
        .text(" (")
        .dec(uses)
        .text(" --> ")
        .dec(maxUses)
        .text(")\n");
    return;
  }
  char line[64 + kLongestPlacedName];
  char* at = placeText(line, "Item ");
  at = std::to_chars(at, at + 10, chunkNumber).ptr;
  at = placeText(at, " fixed: ");
  if (name.size() < kNameWidth) {
    // All the blanks of the column, then the name over the end of them.
    std::memcpy(at, kBlanks, kNameWidth);
    at += kNameWidth - name.size();
  }
  at = placeText(at, name);
  at = placeText(at, " (");
  at = std::to_chars(at, at + 5, uses).ptr;
  at = placeText(at, " --> ");
  at = std::to_chars(at, at + 5, maxUses).ptr;
  at = placeText(at, ")\n");
  putText(out, std::string_view(line, static_cast<std::size_t>(at - line)));
}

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
    printRepair(scope.out, scope.walk.chunkNumber, record.textAt(ItemField::kName), uses, maxUses);
    putU16At(bytes, ItemField::kUses, maxUses);
    // Only the uses change: the rest of the record is written as it is already.
    return WalkStep::after(
        reader.writeBack(chunk.offset + ItemField::kUses, bytes.data() + ItemField::kUses, 2));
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

}  // namespace items
