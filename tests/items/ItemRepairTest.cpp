// "-r": used items of the player's get their uses back, unidentified potions their effect's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/ItemRunText.h"
#include "support/GameRun.h"

using namespace text;

namespace {

using namespace fixture;
using namespace itemtext;

// Records with this parent are expected to be repaired, while those under kFoe must keep their
// bytes.
constexpr std::uint32_t kInventory = 0x00012714;
constexpr std::uint32_t kFoe = 0x00700000;

// Offset 115 holds the uses and 117 the maximum, both 16 bits wide; a repair makes the first equal
// to the second.
Record used(std::uint32_t chunkId, std::uint32_t parent, const char* name, int uses, int maxUses) {
  return itemRecord(chunkId, parent, name).set16(115, uses).set16(117, maxUses);
}

// records[n] is chunk n + 1.
std::vector<Record> repairSlot() {
  // The player and the fillers make 56 records, so the first item has index 56 and is chunk 57.
  // Another record up here would shift the indexes the tests patch.
  std::vector<Record> records{playerRecord("Aldric Vane")};
  while (records.size() < 56) records.push_back(Record(0x0C, 2).set8(1, records.size()));
  records.push_back(used(0x39, kInventory, "Cuirass", 800, 1000));              // 57
  records.push_back(used(0x3A, kInventory, "Axe", 1200, 1000));                 // 58: above max
  records.push_back(used(0x3B, kInventory, "Torch", 5, 0));                     // 59: max 0
  records.push_back(used(0x3C, kInventory, "Shield", 50, 50));                  // 60: not used
  // The parent is not kInventory, yet this item is expected to go from 3 to 9; unlike the foe's
  // axe it has byte 111 set.
  records.push_back(used(0x3D, 700, "Relic", 3, 9).set8(111, 1));               // 61: quest master
  records.push_back(containerRecord(kFoe, 0, 44));                              // 62
  records.push_back(used(0x3E, kFoe, "Foe axe", 1, 9));                         // 63: not ours
  records.push_back(potionRecord(0x40, kInventory, "Unknown Powers", 0x0027));  // 64
  // Same effect as chunk 64, but the lower-case name must stay: the match heeds letter case.
  records.push_back(potionRecord(0x41, kInventory, "unknown powers", 0x0027));  // 65
  records.push_back(potionRecord(0x42, kInventory, "Unknown Powers", 0x0101));  // 66: no name
  records.push_back(
      potionRecord(0x43, kInventory, "Unknown Powers", 0x0003).resize(152));  // 67: short
  // Not an item record, so the value at offset 115 must stay 4.
  records.push_back(spellRecord(0x44, kInventory, "Light").set16(115, 4));    // 68
  records.push_back(potionRecord(0x45, kFoe, "Unknown Powers", 0x0027));      // 69: not ours
  return records;
}

// A slot of the records given and a spell list; "-r" is the run.
struct RepairSlot : TreeSlot {
  explicit RepairSlot(const std::vector<Record>& records) : TreeSlot(records) {
    game().writeSpells(SpellList().add(spellEntry("Resist Fire and Frost", 0x0003)));
  }
  SkryResult run() const { return TreeSlot::run({"-r", "0"}); }

  // Puts value at the offset of the n-th record (chunk n + 1) in the expected file.
  void put16(Bytes& bytes, std::size_t n, std::size_t offset, std::uint16_t value) const {
    const std::size_t at = tree().recordOffset(n) + offset;
    bytes.at(at) = value & 0xFF;
    bytes.at(at + 1) = value >> 8;
  }
  void putText(Bytes& bytes, std::size_t n, std::size_t offset, const std::string& text) const {
    const std::size_t at = tree().recordOffset(n) + offset;
    for (std::size_t i = 0; i <= text.size(); ++i) bytes.at(at + i) = i < text.size() ? text[i] : 0;
  }
};

TEST(ItemRepairTest, RepairsUsedPossessionsAndNamesPotions) {
  RepairSlot slot(repairSlot());
  const SkryResult result = slot.run();
  const std::string expected = usingLine(slot.game(), true) +
                               "Item 57 fixed:                          Cuirass (800 --> 1000)\n"
                               "Item 58 fixed: " +
                               right("Axe", 32) +
                               " (1200 --> 1000)\nItem 59 fixed: " + right("Torch", 32) +
                               " (5 --> 0)\nItem 61 fixed: " + right("Relic", 32) + " (3 --> 9)\n" +
                               playerLine(1, 33) + "-- Done.\n";
  EXPECT_EQ(expected, result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);

  Bytes repaired = slot.original();
  slot.put16(repaired, 56, 115, 1000);
  slot.put16(repaired, 57, 115, 1000);
  slot.put16(repaired, 58, 115, 0);
  slot.put16(repaired, 60, 115, 9);
  slot.putText(repaired, 63, 138, "Detect magic");
  // The name fills the 152-byte record without a zero; the new one gets 13 letters and one.
  slot.putText(repaired, 66, 138, "Resist Fire a");
  EXPECT_EQ(repaired, readFile(slot.game().saveTreePath(0)));
  EXPECT_EQ(slot.original(), readFile(slot.slotFile("SAVETREE.BAK")));

  // A second run finds nothing to do and writes nothing.
  const FileSnapshot before = slot.snapshot();
  const SkryResult again = slot.run();
  EXPECT_EQ(usingLine(slot.game(), true) + playerLine(1, 33) + "-- Done.\n", again.out);
  EXPECT_EQ(0, again.status);
  EXPECT_EQ(before, slot.snapshot());
}

// The name stands right-aligned in 32 columns, and a longer one is printed whole, however long
// its record makes it (the one of 200 letters holds the uses and their maximum, "AABB").
TEST(ItemRepairTest, NamesOfEveryLengthArePrintedWhole) {
  const std::string longName = std::string(44, 'd') + "AABB" + std::string(152, 'e');
  RepairSlot slot({playerRecord("Aldric Vane"),
                   used(0x39, kInventory, std::string(31, 'a').c_str(), 1, 2),
                   used(0x3A, kInventory, std::string(32, 'b').c_str(), 3, 4),
                   used(0x3B, kInventory, std::string(33, 'c').c_str(), 65535, 0),
                   itemRecord(0x3C, kInventory, "")
                       .resize(300)
                       .setText(71, longName)
                       .set16(115, 0x4141)
                       .set16(117, 0x4242)});
  const SkryResult result = slot.run();
  EXPECT_EQ(usingLine(slot.game(), true) + "Item 2 fixed:  " + std::string(31, 'a') +
                " (1 --> 2)\nItem 3 fixed: " + std::string(32, 'b') + " (3 --> 4)\nItem 4 fixed: " +
                std::string(33, 'c') + " (65535 --> 0)\nItem 5 fixed: " + longName +
                " (16705 --> 16962)\n" + playerLine(1, 33) + "-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
}

TEST(ItemRepairTest, NothingUsedLeavesNoBackup) {
  RepairSlot slot({playerRecord("Aldric Vane"), used(0x3C, kInventory, "Shield", 50, 50),
                   used(0x3E, kFoe, "Foe axe", 1, 9)});
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run();
  EXPECT_EQ(usingLine(slot.game(), true) + playerLine(1, 33) + "-- Done.\n", result.out);
  EXPECT_EQ(before, slot.snapshot());
}

TEST(ItemRepairTest, FailedWriteEndsTheRunWithTheFileAsItWas) {
  RepairSlot slot({playerRecord("Aldric Vane"), used(0x39, kInventory, "Cuirass", 800, 1000),
                   used(0x3A, kInventory, "Axe", 1, 2)});
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = runWithFailingWrite(slot.game(), {"-r", "0"});

  const std::string path = shownSaveTreePath(slot.game(), 0);
  EXPECT_EQ(4, result.status);
  // The new file is written when the run commits, after the walk: both repairs are made and
  // reported, the write fails, and no "-- Done." follows.
  EXPECT_EQ(usingLine(slot.game(), true) + "Item 2 fixed: " + right("Cuirass", 32) +
                " (800 --> 1000)\nItem 3 fixed: " + right("Axe", 32) + " (1 --> 2)\n" +
                playerLine(1, 33),
            result.out);
  EXPECT_EQ(path + "(28) No space left on device\n", result.err);
  EXPECT_EQ(before, slot.snapshot());
}

}  // namespace
