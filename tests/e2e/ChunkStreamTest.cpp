// The framing of SAVETREE.DAT and the "-X" diagnostic line of each chunk, seen through the
// built binary.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

const std::string kLegend =
    "-- Chunk legend:\n-- All base 16, except size, q # (base 10)\n"
    "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n";

class ChunkStreamTest : public ::testing::Test {
 protected:
  ChunkStreamTest() : game(temp.path() / "game") {}

  // Runs "-X 0" on the file and returns the lines that the walk printed: the diagnostic lines
  // and the collector's own. The run must end well, with nothing on the error stream.
  std::string walkLines(const Bytes& file) {
    writeFile(game.saveTreePath(0), file);
    const SkryResult result = runSkry({"-X", "0"}, game.skry(), temp.path());
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    const std::string head =
        "-- Using slot 0 `" + shownSaveTreePath(game, 0) + "' for input.\n" + kLegend;
    EXPECT_EQ(head, result.out.substr(0, head.size()));
    EXPECT_EQ("-- Done.\n", result.out.substr(result.out.size() < 9 ? 0 : result.out.size() - 9));
    std::istringstream lines(result.out.substr(head.size()));
    std::string walked, line;
    while (std::getline(lines, line)) {
      if (line.rfind("-- 0x", 0) == 0 || line.rfind("-- Noticed", 0) == 0 ||
          line.rfind("-- Encountered", 0) == 0) {
        walked += line + "\n";
      }
    }
    return walked;
  }

  TempDir temp;
  GameDirectory game;
};

// A "Location" record (type 0x20, a named type with no tail) of 50 bytes.
Record location(std::uint32_t chunkId) {
  return Record(0x20, 50).chunkId(chunkId);
}

TEST_F(ChunkStreamTest, FilesWithoutRecords) {
  EXPECT_EQ("", walkLines({}));
  EXPECT_EQ("", walkLines(Bytes(10, 'h')));
  EXPECT_EQ("", walkLines(Bytes(19, 'h')));                   // the header alone
  EXPECT_EQ("", walkLines(SaveTree().bytes()));               // the first entry alone
  EXPECT_EQ("", walkLines(SaveTree().raw({50, 0}).bytes()));  // part of a length field
}

TEST_F(ChunkStreamTest, SecondZeroLengthEntryEndsTheWalk) {
  SaveTree tree;
  tree.add(location(0xA)).add(location(0xB)).separator().add(location(0xC)).separator();
  tree.add(location(0xD)).separator().add(location(0xE));
  // Length fields at 29, 29 + 54, 83 + 54, then C after the zero-length entry at 137.
  ASSERT_EQ(29u + 4, tree.recordOffset(0));
  ASSERT_EQ(141u + 4, tree.recordOffset(3));
  EXPECT_EQ(
      "-- 0x00001d: 0x20 (  50) 0x00000000 -> 0x0000000a [0]  Location.\n"
      "-- 0x000053: 0x20 (  50) 0x00000000 -> 0x0000000b [0]  Location.\n"
      "-- 0x00008d: 0x20 (  50) 0x00000000 -> 0x0000000c [0]  Location.\n",
      walkLines(tree.bytes()));
}

TEST_F(ChunkStreamTest, FirstEntryOfLengthZeroIsNoSeparator) {
  SaveTree tree;
  tree.firstEntry({}).add(location(0xA)).separator().add(location(0xB)).separator();
  tree.add(location(0xC));
  EXPECT_EQ(
      "-- 0x000017: 0x20 (  50) 0x00000000 -> 0x0000000a [0]  Location.\n"
      "-- 0x000051: 0x20 (  50) 0x00000000 -> 0x0000000b [0]  Location.\n",
      walkLines(tree.bytes()));
}

TEST_F(ChunkStreamTest, FirstEntryIsSkippedUnread) {
  SaveTree tree;
  tree.firstEntry(location(0x99).resize(1000).bytes()).add(location(0xA));
  // 19 + 4 + 1000: the record's length field is at 1023.
  EXPECT_EQ("-- 0x0003ff: 0x20 (  50) 0x00000000 -> 0x0000000a [0]  Location.\n",
            walkLines(tree.bytes()));
}

TEST_F(ChunkStreamTest, EntriesThatTheFileDoesNotHoldWhole) {
  const std::string first = "-- 0x00001d: 0x20 (  50) 0x00000000 -> 0x0000000a [0]  Location.\n";
  // A record running past the end of the file.
  EXPECT_EQ(first,
            walkLines(SaveTree().add(location(0xA)).entry(51, location(0xB).bytes()).bytes()));
  // A length field with nothing behind it, zero or not.
  EXPECT_EQ(first, walkLines(SaveTree().add(location(0xA)).raw({5, 0, 0, 0}).bytes()));
  EXPECT_EQ(first, walkLines(SaveTree().add(location(0xA)).raw({0, 0, 0, 0}).bytes()));
  // A length field of nearly 4 GiB: no allocation message, no crash.
  EXPECT_EQ(
      first,
      walkLines(SaveTree().add(location(0xA)).entry(0xFFFFFFF0, location(0xB).bytes()).bytes()));
}

TEST_F(ChunkStreamTest, LengthIsTheFull32BitValue) {
  // 65541 = 0x10005: its low 16 bits alone would make a 5-byte record.
  SaveTree tree;
  tree.add(location(0xA).resize(0x10005)).add(location(0xB));
  EXPECT_EQ(
      "-- 0x00001d: 0x20 (65541) 0x00000000 -> 0x0000000a [0]  Location.\n"
      "-- 0x010026: 0x20 (  50) 0x00000000 -> 0x0000000b [0]  Location.\n",
      walkLines(tree.bytes()));
}

TEST_F(ChunkStreamTest, DiagnosticLines) {
  SaveTree tree;
  // An unnamed type.
  tree.add(Record(0x0C, 43).chunkId(0x101).parentId(0x202));
  // Player records: an empty class name, a class name, and a 40-byte record whose parent ID
  // reads its only byte inside the record and whose class name lies past its end. The second
  // and third are ignored as players.
  tree.add(playerRecord("Ana"));
  tree.add(playerRecord("Bea", "Nightblade"));
  tree.add(Record(3, 40).chunkId(0x77).questNumber(-3).set8(39, 0x55));
  // A text that runs to the end of its record.
  tree.add(Record(0x22, 663).setText(659, "Mage"));
  // Qbn places of 98 and 99 bytes.
  tree.add(Record(0x28, 98).chunkId(0x28A).set32(7, 1).set32(11, -2).set32(15, 300000));
  tree.add(Record(0x28, 99)
               .chunkId(0x28B)
               .set32(7, 1)
               .set32(11, -2)
               .set32(15, 300000)
               .set16(89, -7)
               .set16(95, 0x1C4)
               .setText(97, "Ab"));
  tree.add(
      Record(0x29, 120).set32(7, 4).set32(11, 5).set32(15, 6).set16(89, 5).set16(95, -2).setText(
          97, "Tomas"));
  tree.add(Record(0x40, 97).set16(75, 0xAB).set16(93, 7).set16(95, -1));
  tree.add(Record(0x20, 12345));
  tree.add(guildRecord(0x30, -5));
  tree.add(Record(0xFF, 43).chunkId(0xDEADBEEF).parentId(0xFFFFFFFF).questNumber(127));
  ASSERT_EQ(0x3a88u + 4, tree.recordOffset(10));
  EXPECT_EQ(
      "-- 0x00001d: 0x0c (  43) 0x00000202 -> 0x00000101 [0]  .\n"
      "-- 0x00004c: 0x03 ( 705) 0x00000000 -> 0x00012713 [0]  Player.\n"
      "-- 0x000311: 0x03 ( 705) 0x00000000 -> 0x00012713 [0]  Player (Nightblade)\n"
      "-- Encountered 2nd player record at 0x315--ignoring it.\n"
      "-- 0x0005d6: 0x03 (  40) 0x00000055 -> 0x00000077 [-3]  Player.\n"
      "-- Encountered 2nd player record at 0x5da--ignoring it.\n"
      "-- 0x000602: 0x22 ( 663) 0x00000000 -> 0x00000000 [0]  Creature (Mage)\n"
      "-- 0x00089d: 0x28 (  98) 0x00000000 -> 0x0000028a [0]  Qbn place (1, -2, 300000).\n"
      "-- 0x000903: 0x28 (  99) 0x00000000 -> 0x0000028b [0]  Qbn place (1, -2, 300000) (01c4) "
      "-7 Ab\n"
      "-- 0x00096a: 0x29 ( 120) 0x00000000 -> 0x00000000 [0]  Qbn person (4, 5, 6) (fffffffe) 5 "
      "Tomas\n"
      "-- 0x0009e6: 0x40 (  97) 0x00000000 -> 0x00000000 [0]  Visited? (ffffffff 00ab) at    7 \n"
      "-- 0x000a4b: 0x20 (12345) 0x00000000 -> 0x00000000 [0]  Location.\n"
      "-- 0x003a88: 0x0a (  80) 0x00000000 -> 0x00000030 [0]  Guild.\n"
      "-- Noticed guild membership at 0x3a8c (11) for -5\n"
      "-- 0x003adc: 0xff (  43) 0xffffffff -> 0xdeadbeef [127]  .\n",
      walkLines(tree.bytes()));
}

}  // namespace
