/*
 * Checks two fixed tables: FieldTable, which gives each key an offset and a size code in the
 * player record, and SheetTable, whose rows refer to those fields by index. The first three tests
 * look keys up with findField or read FieldTable by position. The others go from a sheet row
 * through fieldOf to its field and compare labels, offsets, masks and weights. Indexes and row
 * numbers are written out, so adding or removing a FieldTable entry means updating them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "player/FieldTable.h"
#include "player/SheetTable.h"

namespace {

TEST(FieldTableTest, FindsKeysWithoutRegardToCase) {
  for (const char* key : {"gold", "GOLD", "Gold", "gOLd"}) {
    const PlayerField* field = findField(key);
    ASSERT_NE(field, nullptr) << key;
    EXPECT_EQ(field->key, "gold");
    EXPECT_EQ(field->offset, 204);
    EXPECT_EQ(field->size, 4);
  }
}

// The table's own spellings count: deadric, transporation and expertMissle are found, the usual
// spellings are not. secondRace, className and minor6 do stand in the table, but after the empty
// entry at index 170, and findField must return null for them.
TEST(FieldTableTest, FindsOnlyWholeModifiableKeysAsListed) {
  for (const char* key : {"gol", "gold2", "", "daedric", "expertMissile", "transportation",
                          "className", "secondRace", "primary1", "major3", "minor6"}) {
    EXPECT_EQ(findField(key), nullptr) << key;
  }
  // The explicit length 6 keeps the zero byte and the x in the key; a comparison that stopped at
  // the zero byte would match gold.
  EXPECT_EQ(findField(std::string("gold\0x", 6)), nullptr);
  ASSERT_NE(findField("deadric"), nullptr);
  EXPECT_EQ(findField("deadric")->offset, 282);
  ASSERT_NE(findField("transporation"), nullptr);
  EXPECT_EQ(findField("transporation")->offset, 136);
  ASSERT_NE(findField("expertMissle"), nullptr);
  EXPECT_EQ(findField("expertMissle")->size, -32);
  ASSERT_NE(findField("forbidMissile"), nullptr);
  EXPECT_EQ(findField("forbidMissile")->offset, 645);
}

TEST(FieldTableTest, HoldsTheFieldsInTheirFixedOrder) {
  struct Case {
    std::size_t index;
    const char* key;
    std::uint16_t offset;
    // Positive is a length in bytes. Negative is a negated bit mask: -4096 stands for 0x1000. The
    // spell-point entries combine several bits, as -5121 does with 0x1401.
    std::int16_t size;
  };
  const Case cases[] = {
      {0, "alteration", 378, 2},        {22, "difficultyDagger", 685, 4},
      {26, "gender", 135, 1},           {52, "name", 71, 32},
      {79, "0.5xInt", 635, -5121},      {84, "3.0xInt", 635, -513},
      {85, "acuteHearing", 635, -1},    {111, "forbidDaedric", 642, -512},
      {144, "noLightMana", 635, -512},  {132, "lessLightMana", 635, -256},
      {169, "forbidTower", 645, -4096}, {170, "", 0, 0},
      {171, "secondRace", 569, 1},      {172, "className", 659, 24},
      {184, "minor6", 658, 1},
  };
  // Ends the test on a wrong size, because the indexes below reach 184.
  ASSERT_EQ(FieldTable.size(), 185u);
  for (const Case& c : cases) {
    EXPECT_EQ(FieldTable[c.index].key, c.key) << c.index;
    EXPECT_EQ(FieldTable[c.index].offset, c.offset) << c.index;
    EXPECT_EQ(FieldTable[c.index].size, c.size) << c.index;
  }
  // The set merges equal keys, so one duplicate would bring the count below 185.
  std::set<std::string_view> keys;
  for (const PlayerField& field : FieldTable) keys.insert(field.key);
  EXPECT_EQ(keys.size(), 185u) << "every key once, and one empty entry";
}

TEST(SheetTableTest, SkillRowsShowTheSkillArrayInOrder) {
  for (std::size_t n = 0; n < kSkillRowCount; ++n) {
    const PlayerField* field = fieldOf(SheetTable[kFirstSkillRow + n]);
    ASSERT_NE(field, nullptr) << n;
    // Skills lie six bytes apart from offset 228: n = 9 gives 228 + 54 = 282, the offset of
    // deadric.
    EXPECT_EQ(field->offset, 228 + 6 * n) << SheetTable[kFirstSkillRow + n].label;
    EXPECT_EQ(field->size, 2);
  }
  EXPECT_EQ(SheetTable[kFirstSkillRow + 9].label, "Daedric");
  EXPECT_EQ(fieldOf(SheetTable[kFirstSkillRow + 9])->key, "deadric");
}

TEST(SheetTableTest, RowsWithoutAFieldAreTheSeparatorsAndTheFatigueLine) {
  std::set<std::size_t> withoutField;
  for (std::size_t row = 0; row < SheetTable.size(); ++row) {
    if (SheetTable[row].field < 0) withoutField.insert(row);
  }
  const std::set<std::size_t> expected{0, 21, 23, 25, 30, 32, 40, 41, 43, 91, 96, 100, 161};
  EXPECT_EQ(withoutField, expected);
  EXPECT_EQ(SheetTable[40].label, "Fatigue (by 1/100ths)");
}

TEST(SheetTableTest, AdvantageRowsMatchTheirFlagBitsExceptTheLightMagery) {
  // A flag row tests the same bit that its field's size code names, except the two light-mana
  // rows (whose masks are swapped against the fields) and the spell-point rows.
  for (std::size_t row = kFirstAdvantageRow; row <= kLastAdvantageRow; ++row) {
    const SheetEntry& entry = SheetTable[row];
    const PlayerField* field = fieldOf(entry);
    if (field == nullptr) continue;
    // These masks are not the negated size code: 0.5xInt has size -5121, but its row has mask
    // 0x0001.
    if (row >= kFirstSpellPointRow && row < kFirstSpellPointRow + kSpellPointRowCount) continue;
    if (row == 80 || row == 81) continue;
    EXPECT_EQ(-field->size, entry.mask) << entry.label;
  }
  EXPECT_EQ(SheetTable[80].mask, 0x0100);
  EXPECT_EQ(fieldOf(SheetTable[80])->size, -512);
  EXPECT_EQ(SheetTable[81].mask, 0x0200);
  EXPECT_EQ(fieldOf(SheetTable[81])->size, -256);
}

TEST(SheetTableTest, SpotChecksOfWeights) {
  struct Case {
    std::size_t row;
    const char* label;
    const char* key;
    // The row's weight in the difficulty dagger, where 65536 is 1.0: acute hearing's 3277 is about
    // 0.05 and raises a dagger of 65536 to 68813.
    std::int32_t hard;
    std::uint16_t mask;
  };
  const Case cases[] = {
      {18, "Gender", "gender", 0, 0xFFFF},
      {44, "Paralysis", "resistParalysis", 16384, 0x0001},
      {57, "Disease", "immuneDisease", 32768, 0x0040},
      {68, "Fire", "criticalFire", -45875, 0x0008},
      {72, "Acute hearing", "acuteHearing", 3277, 0x0001},
      {82, "Mana 3.0x", "3.0xInt", 32768, 0x0001},
      {85, "Mana 1.5x", "1.5xInt", 13108, 0x0C00},
      {87, "Mana 0.5x", "0.5xInt", 0, 0x0001},
      {98, "Spell absorption in darkness", "darkAbsorb", 39322, 0x0002},
      {112, "Forbid elven", "forbidElven", -29491, 0x0008},
      {137, "Forbid tower shield", "forbidTower", -3277, 0x1000},
      {148, "Difficulty in use", "difficultyDagger", 0, 0},
      {160, "Minor Skill 6", "minor6", 0, 0},
  };
  for (const Case& c : cases) {
    const SheetEntry& entry = SheetTable[c.row];
    EXPECT_EQ(entry.label, c.label) << c.row;
    // Must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(fieldOf(entry), nullptr) << c.row;
    EXPECT_EQ(fieldOf(entry)->key, c.key) << c.row;
    EXPECT_EQ(entry.hard, c.hard) << c.row;
    EXPECT_EQ(entry.mask, c.mask) << c.row;
  }
}

}  // namespace
