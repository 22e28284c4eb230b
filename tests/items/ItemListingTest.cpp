// "-i", "-I" and "-X" on slots whose records exercise the selection and header rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/ItemRunText.h"
#include "support/GameRun.h"

namespace {

using namespace fixture;
using namespace itemtext;

constexpr std::uint32_t kInventory = 0x00012714;

// Offsets 103 and 105 hold group and index, 125 and 126 the material bytes: group 2 with 1 and 2
// reads as "+3 Steel". Offsets 115, 117 and 107 hold uses, max uses and value.
Record cuirass(std::uint32_t chunkId) {
  return itemRecord(chunkId, kInventory, "Cuirass")
      .set16(103, 2)
      .set16(105, 0)
      .set8(125, 1)
      .set8(126, 2)
      .set16(115, 800)
      .set16(117, 1000)
      .set16(107, 120);
}

// The records in file order; the chunk sequence number of records[n] is n + 1.
std::vector<Record> mixedSlot() {
  // The order matters, since the walk judges a record by what it has met so far: the container
  // last seen gives the header, and "*" needs the player record to have been read. Inserting or
  // moving a record shifts the chunk numbers in the expected lines and in the names of the
  // diagnosis test.
  return {
      spellRecord(0x200, kInventory, "Light"),                    // 1: before containers
      potionRecord(0x201, kInventory, "Unknown Powers", 0x0027),  // 2
      cuirass(0x300),                                             // 3: equipped, too early
      playerRecord("Aldric Vane").set32(438, 0x300).set32(438 + 4 * 26, 0x400),  // 4
      containerRecord(kInventory),                                               // 5
      cuirass(0x400),                                                            // 6: equipped
      itemRecord(0x401, kInventory, "Hidden").set8(111, 1).set16(138, 0),        // 7: unlisted
      itemRecord(0x402, 700, "Master").questNumber(2).setText(78, "S0000002"),   // 8
      containerRecord(0x0001271B),                                               // 9
      itemRecord(0x500, 0x0001271B, "Ring").set16(134, 1),                       // 10
      containerRecord(0x0001271C),                                               // 11
      itemRecord(0x501, 0x0001271C, "Amulet").set16(115, 3),                     // 12
      containerRecord(0x00700000, 0, 44),                                        // 13: a corpse
      spellRecord(0x600, 0x00700000, "Fireball"),                                // 14
      itemRecord(0x601, 0x00700000, "Foe sword")                                 // 15
          .set16(103, 3)
          .set8(126, 9)
          .set16(115, 10)
          .set16(117, 20),
      containerRecord(0x00800000),                                 // 16: the cart
      itemRecord(0x602, 0x00800000, "Wagon wheel").set16(107, 5),  // 17
  };
}

const std::string kPotionLine = itemLine(2, "", "Potion of Unknown Powers", " (Detect magic) (--)");
// Same fields as the later cuirass, and its ID 0x300 is in the equipped table, but the player
// record comes only as chunk 4, so there is no "*".
const std::string kEarlyCuirass = itemLine(3, "", "Cuirass (+3 Steel)", " (800/1000) [120]");
const std::string kCuirass = itemLine(6, "*", "Cuirass (+3 Steel)", " (800/1000) [120]");
const std::string kRing = itemLine(10, "!", "Ring", " (--)");
// Uses of 3 are set in the record, but max uses are 0, so none are shown.
const std::string kAmulet = itemLine(12, "", "Amulet", " (--)");
// Group 3 with low byte 0 takes the high byte 9 as its material, Daedric; as a weapon it shows no
// armour value.
const std::string kFoeSword = itemLine(15, "", "Foe sword (Daedric)", " (10/20)");
const std::string kWagonWheel = itemLine(17, "", "Wagon wheel", " (--) [5]");

// Potion and first cuirass belong to the player by their parent, yet stand under "Foe" because no
// container has been met before them. The containers of ring and amulet fall in category 7, which
// prints no header, so both stay under "Inventory". The legend counts 6 listed items out of 17
// records, and the player's line waits until after it.
TEST(ItemListingTest, PossessionsUnderTheirHeaders) {
  TreeSlot slot(mixedSlot());
  const SkryResult result = slot.run({"-i", "0"});
  const std::string expected = usingLine(slot.game()) + header("Foe") + kPotionLine +
                               kEarlyCuirass + header("Inventory") + kCuirass + kRing + kAmulet +
                               header("Cart") + kWagonWheel + legend(6, 17) +
                               playerLine(4, slot.tree().recordOffset(3)) + "-- Done.\n";
  EXPECT_EQ(expected, result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

// Only the sword raises the count, from 6 to 7: the corpse's spell is shown but not counted. The
// spell in chunk 1 stays out, as do chunks 7 and 8.
TEST(ItemListingTest, AllItemsAddTheFoesButNotTheHiddenOnes) {
  TreeSlot slot(mixedSlot());
  const SkryResult result = slot.run({"-I", "0"});
  // The spell heads the corpse's contents without moving the previous container, so the
  // sword after it gets a header of its own as well.
  const std::string expected =
      usingLine(slot.game()) + header("Foe") + kPotionLine + kEarlyCuirass + header("Inventory") +
      kCuirass + kRing + kAmulet + header("Foe") + "    Spell" + right("Fireball", 32) + "\n" +
      header("Foe") + kFoeSword + header("Cart") + kWagonWheel + legend(7, 17) +
      playerLine(4, slot.tree().recordOffset(3)) + "-- Done.\n";
  EXPECT_EQ(expected, result.out);
  EXPECT_EQ(0, result.status);
}

// Here chunks 7 and 8 are listed as well, which makes 9 counted items; the two spells again add
// nothing. "Foe" appears twice at the start because the active spell prints a header without
// recording its container as the previous one, so the potion prints it again.
TEST(ItemListingTest, DiagnosisShowsEveryRecordAfterItsChunkLine) {
  const std::vector<Record> records = mixedSlot();
  TreeSlot slot(records);
  // Runs parallel to mixedSlot(), one name for each of the 17 records. Chunk 13 is named as a
  // corpse, while the cart in chunk 16 is a plain container.
  const char* names[] = {"Spell",  "Potion", "Item",      "Player",    "Container", "Item",
                         "Item",   "Item",   "Container", "Item",      "Container", "Item",
                         "Corpse", "Spell",  "Item",      "Container", "Item"};
  // Takes the index from 0, as records and names do: chunk(5) belongs to the record listed as item
  // 6.
  auto chunk = [&](std::size_t n) { return diagnostic(slot.tree(), n, records[n], names[n]); };
  const std::string expected =
      usingLine(slot.game()) + kChunkLegend + chunk(0) + header("Foe") + "Active spell " +
      right("Light", 20) + "\n" + chunk(1) + header("Foe") + kPotionLine + chunk(2) +
      kEarlyCuirass + chunk(3) + chunk(4) + chunk(5) + header("Inventory") + kCuirass + chunk(6) +
      itemLine(7, "+", "Hidden", " (--)") + chunk(7) +
      itemLine(8, "-", "Master", " [S0000002] (--)") + chunk(8) + chunk(9) + kRing + chunk(10) +
      chunk(11) + kAmulet + chunk(12) + chunk(13) + header("Foe") + "    Spell" +
      right("Fireball", 32) + "\n" + chunk(14) + header("Foe") + kFoeSword + chunk(15) + chunk(16) +
      header("Cart") + kWagonWheel + legend(9, 17) + playerLine(4, slot.tree().recordOffset(3)) +
      "-- Done.\n";
  EXPECT_EQ(expected, slot.run({"-X", "0"}).out);
}

// Filler records push the items to chunks 57, 212 and 1034, for numbers of two, three and four
// digits. The ID 0x39 is in the third equipped entry, at 438 + 8, and so gives chunk 57 its "*".
TEST(ItemListingTest, WorkedExamplesAndWideLines) {
  std::vector<Record> records{playerRecord("Aldric Vane").set32(438 + 8, 0x39),
                              containerRecord(kInventory)};
  while (records.size() < 56) records.push_back(Record(0x0C, 2));
  records.push_back(cuirass(0x39));  // chunk 57
  while (records.size() < 211) records.push_back(Record(0x0C, 2));
  records.push_back(potionRecord(0x3A, kInventory, "Unknown Powers", 0x0027));  // chunk 212
  while (records.size() < 1033) records.push_back(Record(0x0C, 2));
  records.push_back(itemRecord(0x3B, kInventory, "Staff of the Everlasting Winter")
                        .set16(103, 3)
                        .set8(126, 4));  // chunk 1034
  TreeSlot slot(records);
  // The lines are spelled out instead of built with itemLine, so the widths themselves are
  // checked: 3 places for the number, 4 for the markers, 32 for the description set to the right.
  // The staff exceeds two of them, with 4 digits and 31 + 10 = 41 characters; its line grows and
  // nothing is cut.
  const std::string expected = usingLine(slot.game()) +
                               "\n"
                               "                       Inventory Contents\n"
                               "Item  57*                 Cuirass (+3 Steel) (800/1000) [120]\n"
                               "Item 212            Potion of Unknown Powers (Detect magic) (--)\n"
                               "Item 1034    Staff of the Everlasting Winter (Dwarven) (--)\n" +
                               legend(3, 1034) + playerLine(1, 33) + "-- Done.\n";
  EXPECT_EQ(expected, slot.run({"-i", "0"}).out);
}

// Everything here lies in a corpse, so "-i" lists nothing and prints no header, but the legend
// still comes, with 0 items of 4 records.
TEST(ItemListingTest, NothingSelectedStillCounts) {
  TreeSlot slot({playerRecord("Aldric Vane"), containerRecord(0x00700000, 0, 44),
                 itemRecord(0x601, 0x00700000, "Foe sword"),
                 spellRecord(0x602, 0x00700000, "Fireball")});
  const SkryResult result = slot.run({"-i", "0"});
  EXPECT_EQ(usingLine(slot.game()) + legend(0, 4) + playerLine(1, 33) + "-- Done.\n", result.out);
  EXPECT_EQ(0, result.status);
}

// The legend depends on the player record as well: without one, both it and the player's line are
// missing, though an item was listed. The status stays 0.
TEST(ItemListingTest, NoPlayerRecordNoLinesAfterTheWalk) {
  TreeSlot slot({containerRecord(kInventory), itemRecord(0x601, kInventory, "Dagger")});
  const SkryResult result = slot.run({"-i", "0"});
  EXPECT_EQ(usingLine(slot.game()) + header("Inventory") + itemLine(2, "", "Dagger", " (--)") +
                "-- Done.\n",
            result.out);
  EXPECT_EQ(0, result.status);
}

TEST(ItemListingTest, PotionEffectsFromTheSpellList) {
  TreeSlot slot({containerRecord(kInventory),
                 potionRecord(0x10, kInventory, "Unknown Powers", 0x0027),
                 potionRecord(0x11, kInventory, "Healing", 0x0101, 0x0000, 0x0203),
                 potionRecord(0x12, kInventory, "Murk", 0x0408, 0x12FF).set16(79, 44),
                 potionRecord(0x13, kInventory, "Nothing", 0x00FF),
                 potionRecord(0x14, kInventory, "Triple", 0x0050),
                 potionRecord(0x15, kInventory, "Triple", 0x0052)});
  // The game keeps ARENA2/SPELLS.STD in capitals. An entry without sub-type (0xFF27) names the
  // plain effect 0x0027, and the earlier entry wins; 0x00FF is never looked up in the list;
  // an entry with three codes answers for its third only.
  slot.game().writeSpells(SpellList()
                              .add(spellEntry("Sense the Arcane", 0xFF27))
                              .add(spellEntry("Detect Magic Plain", 0x0027))
                              .add(spellEntry("Void Draught", 0x00FF))
                              .add(spellEntry("Threefold", 0x0050, 0x0051, 0x0052)));
  // Healing has no name in either list, so its code is shown, with a star each for 0x0000 and
  // 0x0203. Murk is not in the spell list and falls back on the built-in name. Of the two Triple
  // potions only 0x0052 matches, as the third code of its entry. No player record is present,
  // hence no legend.
  const std::string expected =
      usingLine(slot.game()) + header("Inventory") +
      itemLine(2, "", "Potion of Unknown Powers", " (Sense the Arcane) (--)") +
      itemLine(3, "", "Potion of Healing", " (1: 0x0101**) (--)") +
      itemLine(4, "", "Potion of Murk", " (Resist magic) (--) [44]") +
      itemLine(5, "", "Potion of Nothing", " (-no effect-) (--)") +
      itemLine(6, "", "Potion of Triple", " (1: 0x0050) (--)") +
      itemLine(7, "", "Potion of Triple", " (Threefold) (--)") + "-- Done.\n";
  EXPECT_EQ(expected, slot.run({"-i", "0"}).out);
}

TEST(ItemListingTest, SpellListInLowerCaseOrMissing) {
  TreeSlot slot(
      {containerRecord(kInventory), potionRecord(0x10, kInventory, "Unknown Powers", 0x0027),
       potionRecord(0x11, kInventory, "Gloom", 0x0101)},
      Letters::Lower);
  // Without the file the built-in names still serve 0x0027, while 0x0101 has none and appears as a
  // code.
  const std::string noList = usingLine(slot.game()) + header("Inventory") +
                             itemLine(2, "", "Potion of Unknown Powers", " (Detect magic) (--)") +
                             itemLine(3, "", "Potion of Gloom", " (1: 0x0101) (--)") + "-- Done.\n";
  EXPECT_EQ(noList, slot.run({"-i", "0"}).out);
  // 100 bytes hold one entry; the 11 left over, which would name 0x0027 (as 0xFF27), are not one.
  Bytes list = SpellList().add(spellEntry("Drain Stamina", 0x0101)).bytes();
  list.resize(100, 0xFF);
  // Index 89 is the first byte after the single entry. With the 0xFF behind it, it reads as 0xFF27
  // in little-endian order, so taking the leftover for an entry would replace "Detect magic" in
  // the expected lines.
  list[89] = 0x27;
  slot.game().writeFile("arena2/spells.std", list);
  const std::string withList = usingLine(slot.game()) + header("Inventory") +
                               itemLine(2, "", "Potion of Unknown Powers", " (Detect magic) (--)") +
                               itemLine(3, "", "Potion of Gloom", " (Drain Stamina) (--)") +
                               "-- Done.\n";
  // The second run on the same slot finds the file under its lower-case name, and only the potion
  // with 0x0101 changes its text.
  EXPECT_EQ(withList, slot.run({"-i", "0"}).out);
}

}  // namespace
