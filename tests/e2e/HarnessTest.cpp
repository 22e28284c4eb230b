// A small example of the slot builder and the run harness that the end-to-end tests share.
#include <gtest/gtest.h>

#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

TEST(HarnessTest, DiagnosesAGuildRecordAndLeavesTheFilesAlone) {
  TempDir temp;
  GameDirectory game(temp.path() / "game");
  SaveTree tree;
  // The record's id, its parent's id and the number 41 all come back in the expected text below,
  // the ids as eight hex digits and 41 in decimal.
  tree.add(guildRecord(0x00001234, 41).parentId(0x00012713));
  game.writeSaveTree(0, tree);
  const FileSnapshot before = snapshotFiles(temp.path());

  const SkryResult result = runSkry({"-X", "0"}, game.skry(), temp.path());

  // Header 19, first entry 4 + 6: the guild record's length field is at 29 (0x1d), the
  // record at 33 (0x21).
  ASSERT_EQ(33u, tree.recordOffset(0));
  const std::string expected = "-- Using slot 0 `" + shownSaveTreePath(game, 0) +
                               "' for input.\n"
                               "-- Chunk legend:\n"
                               "-- All base 16, except size, q # (base 10)\n"
                               "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n"
                               "-- 0x00001d: 0x0a (  80) 0x00012713 -> 0x00001234 [0]  Guild.\n"
                               "-- Noticed guild membership at 0x21 (1) for 41\n"
                               "-- Done.\n";
  EXPECT_EQ(expected, result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  // Compares everything under the temporary directory, so a file left beside the game directory
  // would show too.
  EXPECT_EQ(before, snapshotFiles(temp.path()));
}

TEST(HarnessTest, BuildsTheSlotFilesByteForByte) {
  const Bytes tree = SaveTree().add(Record(0x0C, 2).set8(1, 0x7F)).separator().bytes();
  // Header 19, first entry 4 + 6, the record's length 4 and its 2 bytes, then the separator's 4:
  // 39 bytes.
  ASSERT_EQ(19u + 4 + 6 + 4 + 2 + 4, tree.size());
  EXPECT_EQ((Bytes{6, 0, 0, 0}), Bytes(tree.begin() + 19, tree.begin() + 23));
  // From byte 29: length 2 in little-endian order, the type 0x0C as the record's byte 0, the 0x7F
  // set at byte 1, and the separator, which is a zero length.
  EXPECT_EQ((Bytes{2, 0, 0, 0, 0x0C, 0x7F, 0, 0, 0, 0}), Bytes(tree.begin() + 29, tree.end()));

  const Bytes vars = SaveVars().add(factionRecord(-2, "Order", 9)).bytes();
  ASSERT_EQ(6096u + 92, vars.size());
  EXPECT_EQ('O', vars[6096 + 3]);
  // -2 is stored in 16 bits as 0xFFFE, low byte first, so 0xFE comes before 0xFF.
  EXPECT_EQ(0xFE, vars[6096 + 33]);
  EXPECT_EQ(0xFF, vars[6096 + 34]);
  EXPECT_EQ(9, vars[6096 + 55]);

  const Bytes spells = SpellList().add(spellEntry("Glow", 0x0027)).bytes();
  ASSERT_EQ(89u, spells.size());
  // The id 0x0027 takes two bytes, low byte first, followed by four bytes of 0xFF.
  EXPECT_EQ((Bytes{0x27, 0, 0xFF, 0xFF, 0xFF, 0xFF}), Bytes(spells.begin(), spells.begin() + 6));
  EXPECT_EQ('G', spells[47]);

  // Four bytes from offset 8 would end at 12, past the record's 10, so the setter must throw
  // instead of growing the record.
  EXPECT_THROW(Record(2, 10).set32(8, 1), std::out_of_range);
}

}  // namespace
