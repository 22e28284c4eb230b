/*
 * Turns chunks, one per call, into the lines of the item listing. listItems passes a chunk to
 * listItemChunk, which filters it, then sends a spell to printSpellLine and an item or potion
 * through printItemHeader to printItemLine. WalkState carries the context from call to call: a
 * difference between currentContainer and previousContainer makes a header due, and itemsReported
 * counts the item lines. Nothing here assigns currentContainer, so the caller must have set it for
 * the chunk beforehand.
 */
#include "items/ItemListing.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "items/ItemHandlers.h"
#include "items/ItemLine.h"
#include "items/ItemNames.h"
#include "items/ItemRecord.h"
#include "items/SpellTable.h"
#include "savetree/Chunk.h"
#include "savetree/RecordHeader.h"
#include "text/ByteCopy.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace items {

namespace {

constexpr int kDescriptionWidth = 32;
constexpr int kActiveSpellWidth = 20;
constexpr std::uint8_t kNoEffect = 0xFF;
constexpr std::uint8_t kUnlistedFlag = 1;

void printContainerHeader(std::ostream& out, std::string_view name) {
  putText(out, "\n");
  putRight(out, name, kDescriptionWidth);
  putText(out, " Contents\n");
}

void printSpellLine(ItemScope& scope, const RecordView& spell, Diagnose diagnose) {
  WalkState& walk = scope.walk;
  if (walk.containerSeen == 0 && diagnose == Diagnose::Off) return;
  // Heads a run of spells once. Setting lastNonItemType to Item makes this condition false for the
  // next spell, while previousContainer stays untouched, so printItemHeader still treats the
  // container as new when an item follows.
  if (walk.lastNonItemType != RecordType::Item && walk.lastNonItemType != RecordType::Spell &&
      walk.currentContainer != walk.previousContainer && walk.currentContainer != 0) {
    printContainerHeader(scope.out, categoryName(kFoeCategory));
    walk.lastNonItemType = RecordType::Item;
  }
  const std::string_view name = spell.textAt(SpellField::kName);
  if (spell.u32At(kParentIdOffset) == kActiveSpellParent) {
    putText(scope.out, "Active spell ");
    putRight(scope.out, name, kActiveSpellWidth);
  } else {
    putText(scope.out, "    Spell");
    putRight(scope.out, name, kDescriptionWidth);
  }
  putText(scope.out, "\n");
}

void printItemHeader(ItemScope& scope) {
  WalkState& walk = scope.walk;
  if (walk.currentContainer == walk.previousContainer) return;
  // Recorded before the headerless test, so that a container without a header also counts as
  // handled and the next one is compared with it.
  walk.previousContainer = walk.currentContainer;
  if (walk.currentContainer == kFirstHeaderlessContainer ||
      walk.currentContainer == kSecondHeaderlessContainer) {
    return;
  }
  printContainerHeader(scope.out, categoryName(containerCategory(walk, walk.currentContainer)));
}

}  // namespace

bool isPotion(const RecordView& record) {
  return record.u8At(kTypeOffset) == RecordType::Potion;
}

bool isPossession(const WalkState& walk, bool allItems, const RecordView& record) {
  if (allItems) return true;
  const std::uint32_t parent = record.u32At(kParentIdOffset);
  return parent <= kPossessionBound || parent == walk.cartContainer;
}

// The foe test looks at walk.currentContainer and the rest at containerId, so the two must agree,
// as they do in the call from printItemHeader. The cart is exempt from the foe test because its ID
// may lie above the bound.
std::uint8_t containerCategory(const WalkState& walk, std::uint32_t containerId) {
  if (walk.currentContainer > kFoeContainerBound && walk.currentContainer != walk.cartContainer) {
    return kFoeCategory;
  }
  // The unsigned subtraction lets one comparison check both ends of the range: an ID one below
  // kInventoryContainer wraps to 0xFFFFFFFF, fails the test and falls through to the cart
  // category.
  const std::uint32_t difference = containerId - kInventoryContainer;
  if (difference <= kLastPlayerContainer - kInventoryContainer) {
    return static_cast<std::uint8_t>(difference);
  }
  return kCartCategory;
}

std::string_view categoryName(std::uint8_t category) {
  constexpr std::size_t count = sizeof kCategoryNames / sizeof kCategoryNames[0];
  return category < count ? kCategoryNames[category] : "";
}

// A nonzero low byte is the index itself. With low at 0 the high byte decides: body armour is
// shifted by 10, so high 1 gives 11, "Chain", while a weapon or shield with high 1 gives 1,
// "Steel". Both bytes are signed, so the result can be negative; materialName checks for that.
int materialIndex(const RecordView& item) {
  const int low = item.s8At(ItemField::kMaterialLow);
  const int high = item.s8At(ItemField::kMaterialHigh);
  if (low != 0) return low;
  if (item.u16At(ItemField::kGroup) == kArmourGroup &&
      item.s16At(ItemField::kIndex) <= kLastBodyArmourIndex) {
    return high + 10;
  }
  return high;
}

std::string_view materialName(int index) {
  constexpr int count = static_cast<int>(sizeof kMaterialNames / sizeof kMaterialNames[0]);
  return index >= 0 && index < count ? kMaterialNames[index] : kUnknownMaterial;
}

// With low at 0 the figure is high + 1, except that 2 becomes 3: high 0, 1 and 2 give 1, 3 and 3.
// Low 7, 8 and 9 give 8, 9 and 10 whatever high holds; other low values add high.
std::int16_t armourValue(const RecordView& item) {
  const std::int16_t low = item.s8At(ItemField::kMaterialLow);
  const std::int16_t high = item.s8At(ItemField::kMaterialHigh);
  std::int16_t value;
  if (low == 0) {
    value = static_cast<std::int16_t>(high + 1);
    if (value == 2) value = 3;
  } else if (low == 7 || low == 8 || low == 9) {
    value = static_cast<std::int16_t>(low + 1);
  } else {
    value = static_cast<std::int16_t>(low + high);
  }
  const std::int16_t index = item.s16At(ItemField::kIndex);
  // A shield's figure comes from its index alone and replaces the material's: index 7 gives 1,
  // index 9 gives 3.
  if (item.u16At(ItemField::kGroup) == kArmourGroup && index > kLastBodyArmourIndex) {
    value = static_cast<std::int16_t>(index - kLastBodyArmourIndex);
  }
  return value;
}

bool isEquipped(const RecordView& player, const RecordView& record) {
  const std::uint32_t id = record.u32At(kChunkIdOffset);
  // Every entry compared, without a way out at the first match: the compiler then compares
  // several at a time.
  bool equipped = false;
  for (const std::uint32_t entry : player.u32sAt<kEquippedTableEntries>(kEquippedTableOffset)) {
    equipped |= entry == id;
  }
  return equipped;
}

// Markers are packed to the left, so a column has no fixed meaning. The array has room for all
// four at once, which happens when an item without a quest number lies under the quest master
// parent.
std::array<char, 4> markerChars(const RecordView& record, const RecordView* player) {
  std::array<char, 4> markers{' ', ' ', ' ', ' '};
  std::size_t used = 0;
  const std::int8_t quest = record.s8At(kQuestNumberOffset);
  // Potions are excluded because their name starts at the same offset, 138, and its first bytes
  // would pass for an enchantment.
  if (!isPotion(record) && record.s16At(ItemField::kFirstEnchantment) >= 0) markers[used++] = '+';
  if (record.u32At(kParentIdOffset) == kQuestMasterParent || quest != 0) markers[used++] = '-';
  if (player != nullptr && isEquipped(*player, record)) markers[used++] = '*';
  // Potions keep this word at the same offset, 134, so the item constant serves both kinds.
  if (quest == 0 && record.u16At(ItemField::kMarkerWord) != 0) markers[used++] = '!';
  return markers;
}

std::string markerField(const RecordView& record, const RecordView* player) {
  const std::array<char, 4> markers = markerChars(record, player);
  return std::string(markers.data(), markers.size());
}

// Chain body armour with low 0 and high 1 ends in " (+3 Chain)": armourValue gives 3 and
// materialIndex gives 11. Weapons get the material without a figure, and other groups the bare
// name.
ItemDescription::ItemDescription(const RecordView& record) {
  if (isPotion(record)) {
    add("Potion of ");
    add(record.textAt(PotionField::kName));
    return;
  }
  add(record.textAt(ItemField::kName));
  const std::uint16_t group = record.u16At(ItemField::kGroup);
  if (group != kArmourGroup && group != kWeaponGroup) return;
  add(" (");
  if (group == kArmourGroup) {
    // Eight characters hold the plus sign and the longest 16-bit value, "-32768", which together
    // take seven.
    char figure[8] = {'+'};
    const char* end = std::to_chars(figure + 1, figure + sizeof figure, armourValue(record)).ptr;
    add(std::string_view(figure, static_cast<std::size_t>(end - figure)));
    add(" ");
  }
  add(materialName(materialIndex(record)));
  add(")");
}

// Cuts a piece that does not fit and drops whatever comes later. size_ never exceeds kLimit, so
// the subtraction cannot wrap. No terminating zero is stored; text() relies on size_.
void ItemDescription::add(std::string_view piece) {
  const std::size_t taken = std::min(piece.size(), kLimit - size_);
  text::copyBytes(text_ + size_, piece.data(), taken);
  size_ += taken;
}

std::string itemDescription(const RecordView& record) {
  return std::string(ItemDescription(record).text());
}

void printEffectPart(TextLine& line, const SpellTable& spells, const RecordView& potion) {
  const PotionEffects codes(potion);
  const std::uint16_t first = codes.front();
  if (const auto name = lookupSpellName(spells, first)) {
    line.text(" (").text(*name);
  } else {
    line.text(" (1: 0x").hex(first, 4);
  }
  // Starts at 1 because the first effect is already printed; a potion with three effects gets two
  // stars.
  for (std::size_t further = 1; further < codes.size(); ++further) line.text("*");
  line.text(")");
}

std::optional<std::string_view> questFileName(const RecordView& record) {
  if (record.s8At(kQuestNumberOffset) == 0) return std::nullopt;
  const std::string_view name = record.textAt(ItemField::kName);
  // The extra 1 steps over the name's zero: a six-letter name at 71 puts the file name at 78.
  return record.textAt(ItemField::kName + name.size() + 1);
}

bool isUnlisted(const RecordView& record) {
  return record.u8At(kTypeOffset) == RecordType::Item &&
         record.u8At(ItemField::kUnlisted) == kUnlistedFlag;
}

// The first effect is stored without a test, so front() is valid for every potion. A blank second
// effect does not end the loop; the third then moves up into its place. One plus at most two codes
// fit the array of three.
PotionEffects::PotionEffects(const RecordView& potion) {
  codes_[count_++] = potion.u16At(PotionField::kFirstEffect);
  for (const std::size_t offset : {PotionField::kSecondEffect, PotionField::kThirdEffect}) {
    if (potion.u8At(offset) != kNoEffect) codes_[count_++] = potion.u16At(offset);
  }
}

bool showsUses(const RecordView& record) {
  return !isPotion(record) && record.u16At(ItemField::kMaxUses) != 0;
}

std::uint16_t resaleValue(const RecordView& record) {
  return record.u16At(isPotion(record) ? PotionField::kValue : ItemField::kValue);
}

void printQuestPart(TextLine& line, const RecordView& record) {
  const std::optional<std::string_view> file = questFileName(record);
  if (!file) return;
  line.text(" [").text(*file).text("]");
}

void printUsesPart(TextLine& line, const RecordView& record) {
  if (!showsUses(record)) {
    line.text(" (--)");
    return;
  }
  line.text(" (").dec(record.u16At(ItemField::kUses));
  line.text("/").dec(record.u16At(ItemField::kMaxUses)).text(")");
}

void printValuePart(TextLine& line, const RecordView& record) {
  const std::uint16_t value = resaleValue(record);
  if (value == 0) return;
  line.text(" [").dec(value).text("]");
}

void printItemLine(std::ostream& out, const ItemScope& scope, const RecordView& record) {
  // One line composed in memory, one write to the stream.
  TextLine line(out);
  const std::array<char, 4> markers = markerChars(record, scope.player);
  line.text("Item ").dec(scope.walk.chunkNumber, 3);
  line.text(std::string_view(markers.data(), markers.size()));
  line.right(ItemDescription(record).text(), kDescriptionWidth);
  if (isPotion(record)) printEffectPart(line, scope.spells, record);
  printQuestPart(line, record);
  printUsesPart(line, record);
  printValuePart(line, record);
  line.text("\n");
}

// The checks run from general to specific, and hasData() has to come first because the view is
// taken from the chunk's data. Rejected chunks leave the walk state unchanged, so a hidden item
// neither prints a header nor adds to the count.
void listItemChunk(ItemScope& scope, const Chunk& chunk, Diagnose diagnose) {
  if (!chunk.hasData()) return;
  const RecordView record = chunk.view();
  const std::uint8_t type = record.u8At(kTypeOffset);
  if (!isItemLike(type)) return;
  if (!isPossession(scope.walk, scope.allItems, record)) return;
  if (isUnlisted(record) && diagnose == Diagnose::Off) {
    return;
  }
  if (type == RecordType::Spell) {
    printSpellLine(scope, record, diagnose);
    return;
  }
  // Placed after the spell branch, so this rule does not hide spells held under that parent.
  if (record.u32At(kParentIdOffset) == kQuestMasterParent && diagnose == Diagnose::Off) return;
  printItemHeader(scope);
  // Counts items and potions but not spells; printItemLegend shows the total.
  ++scope.walk.itemsReported;
  printItemLine(scope.out, scope, record);
}

// Adapts the listing to the walk: it asks for the next chunk whether or not a line was printed.
WalkStep listItems(ItemScope& scope, const Chunk& chunk, Diagnose diagnose) {
  listItemChunk(scope, chunk, diagnose);
  return WalkStep::next();
}

}  // namespace items
