/*
 * Checks the pieces of an item's listing line one by one on records built in memory, with no slot
 * files and no run of the program. The Item builder fills a zeroed record field by field, potion()
 * turns it into a potion, and view() hands the bytes to the function under test. Printing
 * functions go through lineOf, which collects their text in a string. Material and armour numbers
 * are checked first because the descriptions further down are made from them. Category and
 * possession depend on the state of the walk, which the cases set by hand in a WalkState.
 */
#include "items/ItemLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "items/ItemRecord.h"
#include "items/SpellTable.h"
#include "savetree/CollectedRecords.h"
#include "savetree/RecordHeader.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;
using namespace items;

namespace {

// An item record of 178 zero bytes with the fields a case sets; first enchantment -1.
struct Item {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ItemField::kRecordBytes, 0);
  Item() {
    bytes[0] = RecordType::Item;
    // Zero would count as an enchantment and bring up the "+" marker, so a plain item needs 0xFFFF
    // here.
    putU16At(bytes, ItemField::kFirstEnchantment, 0xFFFF);
  }
  // The index is signed in the cases but stored as 16 raw bits: -1 becomes 0xFFFF and has to be
  // read back as -1.
  Item& group(std::uint16_t group, std::int16_t index) {
    putU16At(bytes, ItemField::kGroup, group);
    putU16At(bytes, ItemField::kIndex, static_cast<std::uint16_t>(index));
    return *this;
  }
  Item& material(std::int8_t low, std::int8_t high) {
    bytes[ItemField::kMaterialLow] = static_cast<std::uint8_t>(low);
    bytes[ItemField::kMaterialHigh] = static_cast<std::uint8_t>(high);
    return *this;
  }
  Item& u16(std::size_t offset, std::uint16_t value) {
    putU16At(bytes, offset, value);
    return *this;
  }
  Item& u32(std::size_t offset, std::uint32_t value) {
    putU32At(bytes, offset, value);
    return *this;
  }
  // Writes no terminator: a text ends at the zero bytes the record was filled with, so a shorter
  // text put over a longer one would keep the old tail.
  Item& text(std::size_t offset, const std::string& text) {
    putBytesAt(bytes, offset, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return *this;
  }
  RecordView view() const { return RecordView(bytes); }
};

// The effects 0xFFFF mean that the second and third places are empty; zero there would count as a
// further effect.
Item potion() {
  Item item;
  item.bytes[0] = RecordType::Potion;
  item.u16(PotionField::kFirstEffect, 0x0027)
      .u16(PotionField::kSecondEffect, 0xFFFF)
      .u16(PotionField::kThirdEffect, 0xFFFF)
      .text(PotionField::kName, "Unknown Powers");
  return item;
}

// What print puts on a line of its own.
template <typename Print>
std::string lineOf(Print print) {
  // The inner block ends the life of the TextLine before the string is taken, so whatever it
  // writes on destruction is included.
  std::ostringstream out;
  {
    TextLine line(out);
    print(line);
  }
  return out.str();
}

}  // namespace

struct MaterialCase {
  std::uint16_t group;
  std::int16_t index;
  std::int8_t low, high;
  int material;
  std::int16_t armour;
};

// A low byte other than 0 is the material, and the armour value is low + high, or low + 1 from 7
// to 9. With low 0, body armour (group 2, index below 7) gets material high + 10, anything else
// gets high. The bytes are signed: 6 and 0xFF give 6 - 1 = 5, where unsigned reading would give
// 261.
TEST(ItemLineTest, MaterialIndexAndArmourValueFollowTheMaterialBytes) {
  const MaterialCase cases[] = {
      {2, 0, 1, 2, 1, 3},      // steel cuirass: low + high
      {2, 0, 0, 0, 10, 1},     // leather: high + 10, armour high + 1
      {2, 0, 0, 1, 11, 3},     // chain: high + 1 is 2, which becomes 3
      {2, 0, 0, 2, 12, 3},     // high + 1 is 3 already
      {2, 6, 0, 1, 11, 3},     // index 6 is still body armour
      {2, -1, 0, 2, 12, 3},    // a negative index is below 7
      {2, 0, 7, 5, 7, 8},      // ebony: low + 1
      {2, 0, 8, 5, 8, 9},      // orcish
      {2, 0, 9, 5, 9, 10},     // daedric
      {2, 0, 6, -1, 6, 5},     // signed bytes: low + high
      {2, 0, -1, -1, -1, -2},  // 0xFF 0xFF
      {2, 8, 1, 2, 1, 2},      // a shield: index - 6
      {2, 7, 0, 2, 2, 1},      // a shield with low 0 takes high as material
      {3, 8, 1, 2, 1, 3},      // weapons are never shields
      {3, 0, 0, 5, 5, 6},      // a weapon with low 0: high
  };
  for (const MaterialCase& c : cases) {
    // The casts to int make the bytes print as numbers; an int8_t would go out as a character.
    SCOPED_TRACE(testing::Message() << "group " << c.group << " index " << c.index << " low "
                                    << int(c.low) << " high " << int(c.high));
    Item item;
    item.group(c.group, c.index).material(c.low, c.high);
    EXPECT_EQ(c.material, materialIndex(item.view()));
    EXPECT_EQ(c.armour, armourValue(item.view()));
  }
}

// Such numbers do come out of materialIndex: low -1 gives -1, and body armour with low 0 and high
// 5 gives 15. The name lookup therefore has to check both ends of its range, 0 to 12.
TEST(ItemLineTest, MaterialNamesOutsideTheTableAreUnknown) {
  EXPECT_EQ("Iron", materialName(0));
  EXPECT_EQ("Chain", materialName(11));
  EXPECT_EQ("Iron", materialName(12));
  EXPECT_EQ("Unknown", materialName(13));
  EXPECT_EQ("Unknown", materialName(-1));
}

struct CategoryCase {
  std::uint32_t current, cart;
  std::uint8_t category;
};

// The category is the distance from 0x00012714, held at 7: 0x0001271A gives 6 and 0x0001271B gives
// 7. An ID below the base wraps to a huge unsigned distance and ends at 7 too. Above 0x00013000 it
// is 8, unless the ID is the cart's, so the cart has to be ruled out before a foe is assumed.
TEST(ItemLineTest, ContainerCategoryFromCurrentAndCartContainers) {
  const CategoryCase cases[] = {
      {0x00012714, 0, 0},           // inventory
      {0x00012715, 0, 1},           // weapons
      {0x0001271A, 0, 6},           // ship
      {0x0001271B, 0, 7},           // past the player's containers
      {0x00012713, 0, 7},           // below them: the difference wraps
      {0xFFFFFFFE, 0, 8},           // before any container record
      {0x00013001, 0, 8},           // a foe's
      {0x00013001, 0x00013001, 7},  // the cart itself
      {0x00013000, 0, 7},           // not above the bound
  };
  for (const CategoryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.current << " cart " << c.cart);
    WalkState walk;
    walk.currentContainer = c.current;
    walk.cartContainer = c.cart;
    EXPECT_EQ(c.category, containerCategory(walk, c.current));
  }
  EXPECT_EQ("Inventory", categoryName(0));
  EXPECT_EQ("Foe", categoryName(8));
}

// The bound 0x00650000 itself still counts as the player's, one more does not. Passing true lets
// the same item through, and a parent equal to the cart's ID counts although it lies above the
// bound.
TEST(ItemLineTest, PossessionByParentOrCart) {
  WalkState walk;
  walk.cartContainer = 0x00700000;
  Item item;
  item.u32(kParentIdOffset, 0x00650000);
  EXPECT_TRUE(isPossession(walk, false, item.view()));
  item.u32(kParentIdOffset, 0x00650001);
  EXPECT_FALSE(isPossession(walk, false, item.view()));
  EXPECT_TRUE(isPossession(walk, true, item.view()));
  item.u32(kParentIdOffset, 0x00700000);
  EXPECT_TRUE(isPossession(walk, false, item.view()));
}

struct PartCase {
  bool isPotion;
  std::uint16_t uses, maxUses, itemValue, potionValue;
  const char* expected;
};

// Max uses decide whether uses are shown: 5 of 0 gives "(--)", but 0 of 1 is printed. A value of 0
// leaves out the brackets. Each case fills the fields of both layouts, so reading an item's value
// from the potion's place, or the reverse, shows up.
TEST(ItemLineTest, UsesAndValueParts) {
  const PartCase cases[] = {
      {false, 800, 1000, 120, 0, " (800/1000) [120]"},
      {false, 5, 0, 0, 0, " (--)"},
      {false, 0, 1, 0, 7, " (0/1)"},  // an item's value lies at 107
      {false, 65535, 65535, 65535, 0, " (65535/65535) [65535]"},
      {true, 800, 1000, 0, 30, " (--) [30]"},  // a potion: no uses, value at 79
      {true, 0, 0, 5, 0, " (--)"},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(c.expected);
    Item item = c.isPotion ? potion() : Item();
    item.u16(ItemField::kUses, c.uses)
        .u16(ItemField::kMaxUses, c.maxUses)
        .u16(ItemField::kValue, c.itemValue)
        .u16(PotionField::kValue, c.potionValue);
    EXPECT_EQ(c.expected, lineOf([&](TextLine& line) {
                printUsesPart(line, item.view());
                printValuePart(line, item.view());
              }));
  }
}

TEST(ItemLineTest, QuestPartNamesTheFileAfterTheName) {
  Item item;
  // The length 15 is needed to keep the zero inside the literal: 6 letters, the zero and 8
  // characters of file name. Without it the string would end after "Letter".
  item.text(ItemField::kName, std::string("Letter\0S0000010", 15));
  // Captures item by reference, so the second call sees the quest number set in between.
  const auto questPart = [&](TextLine& line) { printQuestPart(line, item.view()); };
  EXPECT_EQ("", lineOf(questPart));
  item.bytes[kQuestNumberOffset] = 0xFF;  // -1 is a quest number too
  EXPECT_EQ(" [S0000010]", lineOf(questPart));
}

TEST(ItemLineTest, MarkersFillFromTheLeft) {
  std::vector<std::uint8_t> playerBytes(700, 0);
  // Entry 26 is the last of the table, so the "*" below also proves that the search reaches the
  // end.
  putU32At(playerBytes, kEquippedTableOffset + 4 * 26, 0x1234);
  const RecordView player(playerBytes);

  Item item;
  item.u32(kChunkIdOffset, 0x1234);
  EXPECT_EQ("    ", markerField(item.view(), nullptr));
  EXPECT_EQ("*   ", markerField(item.view(), &player));
  item.u16(ItemField::kFirstEnchantment, 0).u16(ItemField::kMarkerWord, 1);
  EXPECT_EQ("+!  ", markerField(item.view(), nullptr));
  item.u32(kParentIdOffset, kQuestMasterParent);
  // The order is fixed as "+", "-", "*", "!", and missing markers leave no gap. The quest parent
  // brings the "-" but, unlike a quest number, does not suppress the "!".
  EXPECT_EQ("+-*!", markerField(item.view(), &player));
  item.u32(kParentIdOffset, 0).u32(kChunkIdOffset, 0x1235);
  item.bytes[kQuestNumberOffset] = 3;  // a quest item never shows "!"
  EXPECT_EQ("+-  ", markerField(item.view(), &player));

  Item drink = potion();  // byte 138 is the name, not an enchantment
  drink.u16(PotionField::kMarkerWord, 2);
  EXPECT_EQ("!   ", markerField(drink.view(), nullptr));
}

TEST(ItemLineTest, EquippedTableHasTwentySevenEntries) {
  std::vector<std::uint8_t> player(700, 0);
  putU32At(player, kEquippedTableOffset, 7);
  // The record has 700 bytes, so this word can be read; a search running one entry too far would
  // find the 9 and call the item equipped.
  putU32At(player, kEquippedTableOffset + 4 * 27, 9);  // just past the table
  Item item;
  item.u32(kChunkIdOffset, 7);
  EXPECT_TRUE(isEquipped(RecordView(player), item.view()));
  item.u32(kChunkIdOffset, 9);
  EXPECT_FALSE(isEquipped(RecordView(player), item.view()));
}

// Armour shows its armour value and material, a weapon its material alone, other groups neither.
// The helm has low 0 and high 5: value 5 + 1 = 6, material 5 + 10 = 15, which has no name.
TEST(ItemLineTest, Descriptions) {
  Item cuirass;
  cuirass.text(ItemField::kName, "Cuirass").group(2, 0).material(1, 2);
  EXPECT_EQ("Cuirass (+3 Steel)", itemDescription(cuirass.view()));
  Item dagger;
  dagger.text(ItemField::kName, "Dagger").group(3, 0).material(0, 9);
  EXPECT_EQ("Dagger (Daedric)", itemDescription(dagger.view()));
  Item odd;
  odd.text(ItemField::kName, "Helm").group(2, 1).material(0, 5);
  EXPECT_EQ("Helm (+6 Unknown)", itemDescription(odd.view()));
  Item ring;
  ring.text(ItemField::kName, "Ring").group(4, 0).material(3, 3);
  EXPECT_EQ("Ring", itemDescription(ring.view()));
  EXPECT_EQ("Potion of Unknown Powers", itemDescription(potion().view()));

  // An item's name ends before the group word; a potion's can be long enough to be cut.
  Item longName;
  longName.text(ItemField::kName, std::string(31, 'y')).group(2, 0).material(1, 2);
  EXPECT_EQ(std::string(31, 'y') + " (+3 Steel)", itemDescription(longName.view()));
  Item longPotion = potion();
  // Makes room for the 60 letters, so that the cut to 53 comes from the limit on the name and not
  // from the end of the record.
  longPotion.bytes.resize(260, 0);
  longPotion.text(PotionField::kName, std::string(53, 'z'));
  EXPECT_EQ(std::string("Potion of ") + std::string(53, 'z'), itemDescription(longPotion.view()));
  longPotion.text(PotionField::kName, std::string(60, 'z'));
  EXPECT_EQ(std::string("Potion of ") + std::string(53, 'z'), itemDescription(longPotion.view()));
}

TEST(ItemLineTest, EffectPartNamesOrShowsTheCode) {
  const SpellTable none;
  Item drink = potion();
  const auto effectPart = [&](TextLine& line) { printEffectPart(line, none, drink.view()); };
  EXPECT_EQ(" (Detect magic)", lineOf(effectPart));

  // Without a name the code is shown, with one star for each further effect. An effect is absent
  // when its low byte is 0xFF: 0xFF00 and 0x00FE both count here, while 0x12FF below does not,
  // which leaves one star.
  drink.u16(PotionField::kFirstEffect, 0x0101)
      .u16(PotionField::kSecondEffect, 0xFF00)
      .u16(PotionField::kThirdEffect, 0x00FE);
  EXPECT_EQ(" (1: 0x0101**)", lineOf(effectPart));

  drink.u16(PotionField::kFirstEffect, 0x000A).u16(PotionField::kThirdEffect, 0x12FF);
  EXPECT_EQ(" (1: 0x000a*)", lineOf(effectPart));
}
