#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "savetree/CollectedRecords.h"

namespace text {}  // namespace text

namespace savetree {}  // namespace savetree

namespace text {
class TextLine;
}  // namespace text

namespace savetree {
struct Chunk;
}  // namespace savetree

namespace items {

class SpellTable;

// The pieces of one item listing line, shared by "-i", "-I", "-X" and the quest item listing.

/// What the item listing sees of the run.
struct ItemScope {
  std::ostream& out;
  savetree::WalkState& walk;
  const SpellTable& spells;
  /// Null while the walk has not met the player record.
  const savetree::RecordView* player;
  bool allItems;
};

/// Whether unlisted items and quest master items are shown, and spells before any container.
enum class Diagnose { Off, On };

/// The listing of one chunk: selection, container or spell header, then the spell line or the
/// item line. The quest item listing calls it with Diagnose::On.
void listItemChunk(ItemScope& scope, const savetree::Chunk& chunk, Diagnose diagnose);

/// The selection rule of "-i": every record when allItems is set, otherwise a record whose
/// parent ID is at most the possession bound or is the cart container.
bool isPossession(const savetree::WalkState& walk, bool allItems,
                  const savetree::RecordView& record);

/// The category (0 to 8) that heads a container's contents; the listing passes the current
/// container ID.
std::uint8_t containerCategory(const savetree::WalkState& walk, std::uint32_t containerId);
std::string_view categoryName(std::uint8_t category);

/// The material of an armour or weapon item; may lie outside the name table.
int materialIndex(const savetree::RecordView& item);
/// "Unknown" for an index outside 0 to 12.
std::string_view materialName(int index);
/// The armour figure shown before the material, in 16-bit signed arithmetic.
std::int16_t armourValue(const savetree::RecordView& item);

/// True when the record's chunk ID is one of the player record's equipped chunk IDs.
bool isEquipped(const savetree::RecordView& player, const savetree::RecordView& record);

/// The four-character marker field ("+", "-", "*", "!" from the left, blanks after). player
/// is null when the walk has not met the player record yet.
std::array<char, 4> markerChars(const savetree::RecordView& record,
                                const savetree::RecordView* player);
/// The marker field as a string.
std::string markerField(const savetree::RecordView& record, const savetree::RecordView* player);

/// The description, at most 63 characters: "Potion of " and the name for a potion; the
/// name, and for armour and weapons the armour figure and material, for an item. Composed in
/// place: the listing makes one for every item.
class ItemDescription {
 public:
  static constexpr std::size_t kLimit = 63;
  explicit ItemDescription(const savetree::RecordView& record);
  std::string_view text() const { return std::string_view(text_, size_); }

 private:
  void add(std::string_view piece);
  char text_[kLimit];
  std::size_t size_ = 0;
};
/// The description as a string.
std::string itemDescription(const savetree::RecordView& record);

/// " (" and the potion's first effect's name or its code, a "*" per further effect, ")".
void printEffectPart(text::TextLine& line, const SpellTable& spells,
                     const savetree::RecordView& potion);
/// A potion (type 31) rather than an item.
bool isPotion(const savetree::RecordView& record);
/// The quest file's name of a quest item (the text after the name's zero); nothing otherwise.
std::optional<std::string_view> questFileName(const savetree::RecordView& record);
/// An item (not a potion) whose unlisted flag (byte 111) is 1: only "-X" lists it.
bool isUnlisted(const savetree::RecordView& record);
/// A potion's effect codes: the first, then the second and the third where their low byte is
/// not 0xFF. Kept in place: the listing makes one for every potion.
class PotionEffects {
 public:
  explicit PotionEffects(const savetree::RecordView& potion);
  const std::uint16_t* begin() const { return codes_.data(); }
  const std::uint16_t* end() const { return codes_.data() + count_; }
  std::size_t size() const { return count_; }
  std::uint16_t front() const { return codes_[0]; }

 private:
  std::array<std::uint16_t, 3> codes_{};
  std::size_t count_ = 0;
};
/// True for an item with max uses; its line then shows " (uses/max)".
bool showsUses(const savetree::RecordView& record);
/// The resale value of an item or a potion.
std::uint16_t resaleValue(const savetree::RecordView& record);

/// " [" and the quest file's name "]" for a quest item; nothing otherwise.
void printQuestPart(text::TextLine& line, const savetree::RecordView& record);
/// " (uses/max)" for an item with max uses, " (--)" otherwise.
void printUsesPart(text::TextLine& line, const savetree::RecordView& record);
/// " [value]" when the resale value is not 0.
void printValuePart(text::TextLine& line, const savetree::RecordView& record);

/// The whole "Item " line of an item or potion in the current chunk, with its line end.
void printItemLine(std::ostream& out, const ItemScope& scope, const savetree::RecordView& record);

}  // namespace items
