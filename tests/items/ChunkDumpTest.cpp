// "-x": the bytes of the chunks named by their sequence numbers, in hexadecimal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/ItemRunText.h"
#include "support/GameRun.h"

namespace {

using namespace fixture;
using namespace itemtext;

std::string hexBytes(const Record& record) {
  std::string text;
  for (std::uint8_t byte : record.bytes()) text += hex(byte, 2);
  return text + "\n";
}

// Chunk 1 holds 02 00 0a ff 10; chunk 2 is the player; records[n] is chunk n + 1.
std::vector<Record> dumpSlot() {
  std::vector<Record> records{Record(0x02, 5).setBytes(1, {0x00, 0x0A, 0xFF, 0x10}),
                              playerRecord("Aldric Vane", "Spellsword")};
  while (records.size() < 60) records.push_back(Record(0x0C, 3).set16(1, records.size() + 1));
  return records;
}

class ChunkDumpTest : public ::testing::Test {
 protected:
  ChunkDumpTest() : records(dumpSlot()), slot(records) {}
  // Output of a run with these chunk numbers; the files stay as they were.
  std::string dump(std::vector<std::string> numbers) {
    numbers.insert(numbers.begin(), {"-x", "0"});
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run(numbers);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(before, slot.snapshot());
    return result.out;
  }
  std::string done(const std::string& dumped, bool playerSeen = true) {
    return usingLine(slot.game()) + dumped +
           (playerSeen ? playerLine(2, slot.tree().recordOffset(1)) : "") + "-- Done.\n";
  }

  std::vector<Record> records;
  TreeSlot slot;
};

TEST_F(ChunkDumpTest, DumpsTheWantedChunksInTheirOrder) {
  EXPECT_EQ(done("02000aff10\n"), dump({"1"}));
  // The collector keeps the player record and the dump still sees its bytes.
  EXPECT_EQ(done("02000aff10\n" + hexBytes(records[1]) + hexBytes(records[56])),
            dump({"1", "2", "57"}));
}

TEST_F(ChunkDumpTest, NumbersThatPassedOrNeverMatch) {
  EXPECT_EQ(done(hexBytes(records[56])), dump({"57", "3"}));
  EXPECT_EQ(done(hexBytes(records[4])), dump({"5", "5"}));
  EXPECT_EQ(done(""), dump({"abc"}));
  EXPECT_EQ(done(""), dump({"0x10"}));
  EXPECT_EQ(done(""), dump({"40000"}));
  EXPECT_EQ(done("02000aff10\n"), dump({"65537"}));
  EXPECT_EQ(done(hexBytes(records[2])), dump({" +3"}));
}

TEST_F(ChunkDumpTest, NoNumberEndsTheWalkAtTheFirstChunk) {
  EXPECT_EQ(done("", false), dump({}));
}

}  // namespace
