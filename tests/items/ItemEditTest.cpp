// "--item SLOT N KEY VALUE...": one item's or potion's resale value, uses and max uses changed,
// every pair checked before any is applied, through the store like every edit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "items/ItemRunText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;
using namespace itemtext;

constexpr std::uint32_t kInventory = 0x00012714;

// The fields of the record layouts, as offsets from the type code: an item's resale value, uses
// and max uses, a potion's resale value; each unsigned 16 bits, little-endian.
constexpr std::size_t kItemValue = 107;
constexpr std::size_t kItemUses = 115;
constexpr std::size_t kItemMaxUses = 117;
constexpr std::size_t kPotionValue = 79;
// The player record's equipped table: chunk IDs of 32 bits from 438.
constexpr std::size_t kEquipped = 438;

// records[n] is chunk n + 1.
std::vector<Record> editSlot() {
  return {
      // 1: equipped, but the walk meets it before the player record: no "*".
      itemRecord(0x30, kInventory, "Torch")
          .set16(kItemValue, 3)
          .set16(kItemUses, 5)
          .set16(kItemMaxUses, 10),
      // 2
      playerRecord("Aldric Vane").set32(kEquipped, 0x30).set32(kEquipped + 4, 0x39),
      // 3
      containerRecord(kInventory),
      // 4: steel armour (material bytes 1 and 2), equipped
      itemRecord(0x39, kInventory, "Cuirass")
          .set16(103, 2)
          .set8(125, 1)
          .set8(126, 2)
          .set16(kItemValue, 120)
          .set16(kItemUses, 800)
          .set16(kItemMaxUses, 1000),
      // 5: a potion of the built-in effect 0x0027
      potionRecord(0x40, kInventory, "Mistwalking", 0x0027).set16(kPotionValue, 80),
      // 6
      spellRecord(0x41, kInventory, "Light"),
      // 7: an item too short for its max uses (its uses end at byte 116)
      itemRecord(0x42, kInventory, "Rope").resize(117).set16(kItemUses, 4),
  };
}

struct Slot {
  TempDir temp;
  GameDirectory game{temp.path() / "game"};
  SaveTree tree;
  Bytes original;
  Slot() {
    for (const Record& record : editSlot()) tree.add(record);
    game.writeSaveTree(0, tree);
    original = tree.bytes();
  }
  SkryResult run(std::vector<std::string> arguments) const {
    return runSkry(arguments, game.skry(), temp.path());
  }
  Bytes saveTree() const { return readFile(game.saveTreePath(0)); }
  // The run's first lines: the slot line, and after the walk where the player record lies.
  std::string opening() const {
    return usingLine(game, true) + playerLine(2, tree.recordOffset(1));
  }
};

// A field of chunk `chunk` set to value, little-endian at its offset in the record.
struct Put {
  std::size_t chunk;
  std::size_t offset;
  std::uint16_t value;
};

Bytes withPuts(const Slot& slot, const std::vector<Put>& puts) {
  Bytes bytes = slot.original;
  for (const Put& put : puts) {
    const std::size_t at = slot.tree.recordOffset(put.chunk - 1) + put.offset;
    bytes.at(at) = static_cast<std::uint8_t>(put.value & 0xFF);
    bytes.at(at + 1) = static_cast<std::uint8_t>(put.value >> 8);
  }
  return bytes;
}

const std::string kCuirass = "Cuirass (+3 Steel)";
const std::string kPotion = "Potion of Mistwalking";

TEST(ItemEditTest, ChangesEachFieldAbsolutelyAndRelatively) {
  struct Row {
    std::vector<std::string> arguments;
    std::string changes;  // the change lines
    std::string line;     // the listing line after the change
    std::vector<Put> puts;
  };
  const std::vector<Row> rows = {
      {{"4", "uses", "1000"},
       "-- Changed uses of item 4 to 1000.\n",
       itemLine(4, "*", kCuirass, " (1000/1000) [120]"),
       {{4, kItemUses, 1000}}},
      {{"4", "value", "+5"},
       "-- Changed value of item 4 by +5.\n",
       itemLine(4, "*", kCuirass, " (800/1000) [125]"),
       {{4, kItemValue, 125}}},
      {{"4", "maxUses", "-200"},
       "-- Changed maxUses of item 4 by -200.\n",
       itemLine(4, "*", kCuirass, " (800/800) [120]"),
       {{4, kItemMaxUses, 800}}},
      // Keys in any letter case, each as typed in its line; a repeated key changes the field
      // again; the value 0 hides the resale value, max uses 0 the uses.
      {{"4", "MAXUSES", "0", "Value", "0"},
       "-- Changed MAXUSES of item 4 to 0.\n-- Changed Value of item 4 to 0.\n",
       itemLine(4, "*", kCuirass, " (--)"),
       {{4, kItemMaxUses, 0}, {4, kItemValue, 0}}},
      {{"4", "uses", "+1", "uses", "+1", "uses", "-800"},
       "-- Changed uses of item 4 by +1.\n-- Changed uses of item 4 by +1.\n"
       "-- Changed uses of item 4 by -800.\n",
       itemLine(4, "*", kCuirass, " (2/1000) [120]"),
       {{4, kItemUses, 2}}},
      // The field's bounds are reached exactly, and N may have leading zeros.
      {{"0004", "value", "+65415", "uses", "-800"},
       "-- Changed value of item 4 by +65415.\n-- Changed uses of item 4 by -800.\n",
       itemLine(4, "*", kCuirass, " (0/1000) [65535]"),
       {{4, kItemValue, 65535}, {4, kItemUses, 0}}},
      {{"5", "value", "65535"},
       "-- Changed value of item 5 to 65535.\n",
       itemLine(5, "", kPotion, " (Detect magic) (--) [65535]"),
       {{5, kPotionValue, 65535}}},
      {{"5", "VALUE", "-80"},
       "-- Changed VALUE of item 5 by -80.\n",
       itemLine(5, "", kPotion, " (Detect magic) (--)"),
       {{5, kPotionValue, 0}}},
      // Equipped, but met before the player record, as "-I" shows it.
      {{"1", "uses", "10"},
       "-- Changed uses of item 1 to 10.\n",
       itemLine(1, "", "Torch", " (10/10) [3]"),
       {{1, kItemUses, 10}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const Slot slot;
    std::vector<std::string> arguments{"--item", "0"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const SkryResult result = slot.run(arguments);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(slot.opening() + row.changes + row.line + "-- Done.\n", result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(withPuts(slot, row.puts), slot.saveTree());
    // The state before the edit is kept as every edit keeps it.
    EXPECT_EQ(slot.original, readFile(slot.game.slotDirectory(0) / "SAVETREE.BAK"));
  }
}

TEST(ItemEditTest, TheListingLineIsTheOneOfTheListing) {
  // The record too short for its max uses takes its uses; its line is "-I"'s for it.
  const Slot slot;
  const SkryResult result = slot.run({"--item", "0", "7", "uses", "+2"});
  ASSERT_EQ(0, result.status) << result.out;
  EXPECT_EQ(withPuts(slot, {{7, kItemUses, 6}}), slot.saveTree());
  const std::string listing = slot.run({"-I", "0"}).out;
  const std::size_t at = listing.find("Item   7");
  ASSERT_NE(std::string::npos, at) << listing;
  const std::string line = listing.substr(at, listing.find('\n', at) + 1 - at);
  EXPECT_EQ(slot.opening() + "-- Changed uses of item 7 by +2.\n" + line + "-- Done.\n",
            result.out);
}

TEST(ItemEditTest, RefusalsAreOneLineAndWriteNothing) {
  struct Row {
    std::vector<std::string> arguments;
    std::string line;
    bool afterWalk = true;  // the player record's line comes first
  };
  const std::vector<Row> rows = {
      // N is decimal digits alone.
      {{"abc", "uses", "5"}, "-- abc is not a chunk number.\n", false},
      {{"0x4", "uses", "5"}, "-- 0x4 is not a chunk number.\n", false},
      {{"4th", "uses", "5"}, "-- 4th is not a chunk number.\n", false},
      {{"+4", "uses", "5"}, "-- +4 is not a chunk number.\n", false},
      {{"", "uses", "5"}, "--  is not a chunk number.\n", false},
      // No item or potion there.
      {{"6", "uses", "5"}, "-- Chunk 6 is not an item or potion record.\n"},
      {{"2", "value", "5"}, "-- Chunk 2 is not an item or potion record.\n"},
      {{"0", "value", "5"}, "-- Chunk 0 is not an item or potion record.\n"},
      {{"8", "value", "5"}, "-- Chunk 8 is not an item or potion record.\n"},
      {{"65540", "value", "5"}, "-- Chunk 65540 is not an item or potion record.\n"},  // no wrap
      {{"4294967300", "value", "5"}, "-- Chunk 4294967300 is not an item or potion record.\n"},
      // Keys.
      {{"4", "colour", "5"}, "-- colour is an unknown item field.\n"},
      {{"5", "uses", "5"}, "-- uses is an unknown potion field.\n"},
      {{"5", "maxUses", "5"}, "-- maxUses is an unknown potion field.\n"},
      {{"7", "maxUses", "5"}, "-- Item 7 is too short to hold maxUses.\n"},
      // Values.
      {{"4", "uses"}, "-- Change value is missing.\n"},
      {{"4", "uses", "5", "value"}, "-- Change value is missing.\n"},
      {{"4", "uses", "abc"}, "-- Changing uses of item 4 to abc didn't work.\n"},
      {{"4", "uses", ""}, "-- Changing uses of item 4 to  didn't work.\n"},
      {{"4", "uses", "+"}, "-- Changing uses of item 4 to + didn't work.\n"},
      {{"4", "uses", "65536"},
       "-- Changing uses of item 4 to 65536 didn't work: it holds 0 to 65535.\n"},
      {{"4", "uses", "-801"},
       "-- Changing uses of item 4 to -801 didn't work: it holds 0 to 65535.\n"},
      {{"4", "value", "+65416"},
       "-- Changing value of item 4 to +65416 didn't work: it holds 0 to 65535.\n"},
      {{"5", "value", "99999999999999999999999"},
       "-- Changing value of item 5 to 99999999999999999999999 didn't work: it holds 0 to "
       "65535.\n"},
      // Every pair is checked before any is applied: the first ones print no line either.
      {{"4", "uses", "5", "value", "70000"},
       "-- Changing value of item 4 to 70000 didn't work: it holds 0 to 65535.\n"},
      {{"4", "uses", "5", "colour", "1"}, "-- colour is an unknown item field.\n"},
      {{"4", "value", "65535", "value", "+1"},
       "-- Changing value of item 4 to +1 didn't work: it holds 0 to 65535.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const Slot slot;
    std::vector<std::string> arguments{"--item", "0"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const FileSnapshot before = snapshotFiles(slot.temp.path());
    const SkryResult result = slot.run(arguments);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ((row.afterWalk ? slot.opening() : usingLine(slot.game, true)) + row.line, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(before, snapshotFiles(slot.temp.path()));
  }
}

TEST(ItemEditTest, FewerArgumentsThanAPairGetTheUsageText) {
  const Slot slot;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--item", "0", "4"},
                                             {"--item", "7", "4", "uses", "5"},
                                             {"--item", "x", "4", "uses", "5"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const SkryResult result = slot.run(arguments);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(0u, result.out.find("\nUsage: skry ")) << result.out;
    EXPECT_EQ(slot.original, slot.saveTree());
  }
}

TEST(ItemEditTest, DryRunAndUndoGoThroughTheStore) {
  const Slot slot;
  const FileSnapshot before = snapshotFiles(slot.temp.path());
  const std::string lines = "-- Changed uses of item 4 to 1000.\n" +
                            itemLine(4, "*", kCuirass, " (1000/1000) [120]") + "-- Done.\n";
  const SkryResult dry = slot.run({"--dry-run", "--item", "0", "4", "uses", "1000"});
  EXPECT_EQ(0, dry.status);
  EXPECT_EQ(slot.opening() + lines + "-- Dry run: nothing was written.\n", dry.out);
  EXPECT_EQ(before, snapshotFiles(slot.temp.path()));

  const SkryResult edit = slot.run({"--item", "0", "4", "uses", "1000"});
  EXPECT_EQ(slot.opening() + lines, edit.out);
  EXPECT_EQ(withPuts(slot, {{4, kItemUses, 1000}}), slot.saveTree());

  const SkryResult undo = slot.run({"--undo", "0"});
  EXPECT_EQ(0, undo.status) << undo.out;
  EXPECT_EQ(slot.original, slot.saveTree());
}

}  // namespace
