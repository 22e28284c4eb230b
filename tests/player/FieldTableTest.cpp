#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "player/FieldChange.h"
#include "player/FieldList.h"
#include "player/FieldTable.h"
#include "player/SheetTable.h"
#include "text/ColumnPrinter.h"

using namespace text;
using namespace player;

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

// What the table's order and places are for: the usage text lists the keys that "-p" finds
// in the table's order, three to a row, every key once; a change through a listed key writes
// that field's bytes and no other. (The fields behind the empty entry, which "-p" does not
// find, are shown by the TCL export: TclExportTest.)
TEST(FieldTableTest, TheListedKeysKeepTheirPlacesAndChangeTheirOwnBytes) {
  std::ostringstream list;
  ColumnPrinter columns(list);
  printFieldList(columns);
  std::vector<std::string> listed;
  std::istringstream words(list.str());
  for (std::string key; words >> key;) listed.push_back(key);
  ASSERT_EQ(listed.size(), 170u);
  std::set<const PlayerField*> found;
  for (const std::string& key : listed) {
    const PlayerField* field = findField(key);
    ASSERT_NE(field, nullptr) << key;
    EXPECT_EQ(field->key, key);
    found.insert(field);
  }
  EXPECT_EQ(found.size(), 170u) << "every key once";

  // A byte of the record: its value before the change (the record is zero elsewhere) and
  // after it.
  struct Byte {
    std::size_t at;
    std::uint8_t before, after;
  };
  auto span = [](std::size_t at, std::size_t count, std::uint8_t after) {
    std::vector<Byte> bytes;
    for (std::size_t i = 0; i < count; ++i) bytes.push_back({at + i, 0, after});
    return bytes;
  };
  struct Case {
    std::size_t place;  // in the list
    const char* key;
    std::string value;
    std::vector<Byte> bytes;
  };
  const Case cases[] = {
      {0, "alteration", "-1", span(378, 2, 0xFF)},
      {22, "difficultyDagger", "-1", span(685, 4, 0xFF)},
      {26, "gender", "-1", span(135, 1, 0xFF)},
      {52, "name", std::string(40, 'n'), span(71, 32, 'n')},
      // The spell-point multipliers set the code in bits 2 to 4 of byte 636: 5 for 0.5x, 0
      // for 3.0x.
      {79, "0.5xInt", "Yes", {{636, 0, 0x14}}},
      {84, "3.0xInt", "Yes", {{636, 0xFF, 0xE3}}},
      // A flag's mask is a 16-bit word at the offset: its bits in the low byte or the next.
      {85, "acuteHearing", "Yes", {{635, 0, 0x01}}},
      {111, "forbidDaedric", "Yes", {{643, 0, 0x02}}},
      {132, "lessLightMana", "Yes", {{636, 0, 0x01}}},
      {144, "noLightMana", "Yes", {{636, 0, 0x02}}},
      {169, "forbidTower", "Yes", {{646, 0, 0x10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(listed.at(c.place), c.key);
    std::vector<std::uint8_t> record(705, 0), expected(705, 0);
    for (const Byte& byte : c.bytes) {
      record.at(byte.at) = byte.before;
      expected.at(byte.at) = byte.after;
    }
    const PlayerField* field = findField(c.key);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(setFieldValue(record, *field, c.value, false));
    EXPECT_EQ(record, expected);
  }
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
