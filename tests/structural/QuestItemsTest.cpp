// "-q": the quest item listing, and with item#1=item#2 the mutation of item#1 into a copy of
// the quest master item#2 with the latest Qbn image of the quest pointed at it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structural/StructuralSlot.h"

namespace {

using namespace fixture;
using structural::asText;
using structural::Slot;

constexpr std::uint32_t kTargetId = 0x00005001;
constexpr std::uint32_t kMasterId = 0x00007000;
constexpr std::int8_t kQuest = 5;

// Records whose every byte is set, so that a byte taken from the wrong place shows.
Record patterned(Record record, std::uint8_t seed, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) record.set8(i, static_cast<std::uint8_t>(seed + i * 3));
  return record;
}

Record targetItem() {
  Record item = patterned(itemRecord(kTargetId, 0x00012714, "Silver Ring"), 0x10, 72, 178);
  item.setText(71, "Silver Ring").set16(27, 0x1111).set16(29, 0x2222).set32(51, 0x33333333);
  return item.set16(138, -1).set8(111, 0).set8(177, 0x77);
}

Record masterItem(std::int8_t quest = kQuest) {
  Record item = patterned(itemRecord(kMasterId, 700, "Sacred Amulet"), 0x40, 72, 178);
  // The name, then the quest file's name after its zero.
  item.setText(71, "Sacred Amulet").setText(85, "S0000005").questNumber(quest);
  item.set16(27, 0x4444).set16(29, 0x5555).set32(51, 0x66666666).set8(177, 0x88);
  return item.set16(138, -1).set8(111, 0);
}

/// A Qbn image of the quest with the given references to the master, at byte positions.
Record qbnImage(std::uint32_t chunkId, std::int8_t quest, std::size_t size,
                const std::vector<std::size_t>& references) {
  Record image = patterned(qbnImageRecord(chunkId, quest, size), 0x90, 87, size);
  for (std::size_t at : references) image.set32(at, kMasterId);
  return image;
}

// Chunk numbers (from 1) and places (from 0) of the mutation fixture.
constexpr std::size_t kTargetPlace = 2;  // chunk 3
constexpr std::size_t kMasterPlace = 3;  // chunk 4
constexpr std::size_t kOlderImagePlace = 4;
constexpr std::size_t kLatestImagePlace = 5;
constexpr std::size_t kImageBytes = 124;

void mutationSlot(Slot& slot, std::int8_t masterQuest = kQuest) {
  slot.add(playerRecord("Aldric Vane"))
      .add(containerRecord(0x00012714, 0x00012713))
      .add(targetItem())
      .add(masterItem(masterQuest))
      .add(qbnImage(0x8001, kQuest, kImageBytes, {90}))
      // Two references; the one in the last four bytes is never read as a value.
      .add(qbnImage(0x8002, kQuest, kImageBytes, {87, kImageBytes - 5 - 4, kImageBytes - 4}))
      .add(qbnImage(0x8003, 6, kImageBytes, {90}))               // another quest, later in the file
      .add(potionRecord(0x5002, 0x00012714, "Healing", 0x0027))  // chunk 8, 170 bytes
      .add(spellRecord(0x5003, 0x00012714, "Light"));            // chunk 9, 150 bytes
  slot.write();
}

/// Item#1 as the mutation leaves it: the master's word at 27, 0 at 29, the master's quest,
/// its own ID at 51, the master's bytes 71 to 176, its own byte 177.
Record mutatedTarget(const Record& target, const Record& master) {
  Record result = target;
  result.set16(27, master[27] | master[28] << 8).set16(29, 0).set8(38, master[38]);
  const std::uint32_t id = target[31] | target[32] << 8 | target[33] << 16 | target[34] << 24;
  result.set32(51, id);
  for (std::size_t i = 71; i <= 176; ++i) result.set8(i, master[i]);
  return result;
}
Record mutatedMaster(const Record& master, std::uint32_t targetId) {
  Record result = master;
  return result.chunkId(targetId).set32(51, targetId);
}

std::string afterWalk(const Slot& slot, const std::string& pair, int chunks) {
  const std::size_t equals = pair.find('=');
  return slot.slotLine(true) +
         "-- Quest-related items:\n"
         "-- Mutating item " +
         pair.substr(0, equals) + " from quest master item" + pair.substr(equals + 1) +
         "\n"
         "-- Legend:  (*) equipped, (n/m) uses/max uses, [n] resale value,\n"
         "--          (-) quest item, [ffffffff] associated quest file,\n"
         "--          (+) enchanted item.\n"
         "-- Reported 0 items out of " +
         std::to_string(chunks) +
         " chunks.\n"
         "-- SaveTree player record is 1 at 0x21\n";
}

FileSnapshot afterMutation(const Slot& slot, const FileSnapshot& before,
                           const std::map<std::size_t, Record>& replaced) {
  FileSnapshot expected = before;
  for (const char* backup : {"SAVETREE.BAK", "SAVETREE.B01", "SAVETREE.ORG"}) {
    expected[slot.key(backup)] = before.at(slot.key("SAVETREE.DAT"));
  }
  expected[slot.key("SAVETREE.DAT")] = asText(slot.tree({}, replaced).bytes());
  fixture::addFirstEditHistory(
      expected, [&](const std::string& name) { return slot.key(name); }, slot.lastCommand());
  return expected;
}

TEST(QuestItemsTest, MutatesTheItemAndPointsTheLatestImageOfTheQuestAtIt) {
  Slot slot;
  mutationSlot(slot);
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-q", "0", "3=4"});
  EXPECT_EQ(afterWalk(slot, "3=4", 9) +
                "-- Changed 2 item references in Qbn image.\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  const Record& master = slot.record(kMasterPlace);
  const Record image = slot.record(kLatestImagePlace);
  Record changedImage = image;
  changedImage.set32(87, kTargetId).set32(kImageBytes - 9, kTargetId);
  EXPECT_EQ(afterMutation(slot, before,
                          {{kTargetPlace, mutatedTarget(slot.record(kTargetPlace), master)},
                           {kMasterPlace, mutatedMaster(master, kTargetId)},
                           {kLatestImagePlace, changedImage}}),
            slot.snapshot());
}

TEST(QuestItemsTest, MutatingTheMasterIntoItselfKeepsTheMasterCopy) {
  Slot slot;
  mutationSlot(slot);
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-q", "0", "4=4"});
  // The references are rewritten with the same ID, and counted.
  EXPECT_EQ(afterWalk(slot, "4=4", 9) +
                "-- Changed 2 item references in Qbn image.\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ(0, result.status);
  const Record& master = slot.record(kMasterPlace);
  EXPECT_EQ(afterMutation(slot, before, {{kMasterPlace, mutatedMaster(master, kMasterId)}}),
            slot.snapshot());
}

TEST(QuestItemsTest, NoImageOfTheQuestStillWritesTheItems) {
  Slot slot;
  mutationSlot(slot, 9);
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-q", "0", "3=4"});
  EXPECT_EQ(afterWalk(slot, "3=4", 9) +
                "No quest corresponds to the master quest item.\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ(0, result.status);
  const Record& master = slot.record(kMasterPlace);
  EXPECT_EQ(afterMutation(slot, before,
                          {{kTargetPlace, mutatedTarget(slot.record(kTargetPlace), master)},
                           {kMasterPlace, mutatedMaster(master, kTargetId)}}),
            slot.snapshot());
}

TEST(QuestItemsTest, ItemsThatCannotBeMutatedEndWithStatus1AndWriteNothing) {
  struct Case {
    const char* pair;
    const char* message;
  };
  // Checked in this order: item#1 found, item#2 found, item#1 long enough, item#2.
  const Case cases[] = {
      {"12=4", "Did not encounter the requested item record (12) to mutate.\n"},
      {"1=4", "Did not encounter the requested item record (1) to mutate.\n"},  // the player
      {"12=13", "Did not encounter the requested item record (12) to mutate.\n"},
      {"3=12", "Did not encounter the requested master item record (12).\n"},
      {"8=5", "Did not encounter the requested master item record (5).\n"},  // a Qbn image
      {"8=4", "Item record (8) is too short to mutate.\n"},
      {"9=8", "Item record (9) is too short to mutate.\n"},
      {"3=9", "Item record (9) is too short to mutate.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    Slot slot;
    mutationSlot(slot);
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run({"-q", "0", c.pair});
    EXPECT_EQ(afterWalk(slot, c.pair, 9) + c.message, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(before, slot.snapshot());
  }
}

TEST(QuestItemsTest, FailedWriteChangesNothing) {
  // The new file (SAVETREE.T?? in test builds) takes the target, the master and the Qbn image
  // and is written at the commit.
  for (const char* fault : {"write:SAVETREE.T??"}) {
    SCOPED_TRACE(fault);
    Slot slot;
    mutationSlot(slot);
    const FileSnapshot before = slot.snapshot();
    SkryInvocation invocation;
    invocation.program = SKRY_FAULTS_PATH;
    invocation.environment["SKRY_FAULT"] = fault;
    const SkryResult result = slot.run({"-q", "0", "3=4"}, invocation);
    EXPECT_EQ(afterWalk(slot, "3=4", 9) + "-- Changed 2 item references in Qbn image.\n",
              result.out);
    EXPECT_EQ(slot.shownTree() + "(28) No space left on device\n", result.err);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ(before, slot.snapshot());
  }
}

std::string itemLine(int chunk, const std::string& name, const std::string& questFile) {
  std::string number = std::to_string(chunk);
  number.insert(0, 3 - number.size(), ' ');
  return "Item " + number + "-   " + std::string(32 - name.size(), ' ') + name + " [" + questFile +
         "] (--)\n";
}

TEST(QuestItemsTest, ListsQuestItemsOfTheMasterParentAndAboveThePlayersContainers) {
  Slot slot;
  slot.add(playerRecord("Aldric Vane"))
      // Under the quest master parent: listed although unlisted.
      .add(itemRecord(0x100, 700, "Master Amulet")
               .setText(85, "S0000005")
               .questNumber(kQuest)
               .set8(111, 1))
      .add(containerRecord(0x00012714, 0x00012713))
      // In the player's inventory: not listed.
      .add(itemRecord(0x101, 0x00012714, "Carried Letter").setText(86, "S0000007").questNumber(7))
      .add(itemRecord(0x102, 0x00012800, "Dropped Letter").setText(86, "S0000007").questNumber(7))
      .add(itemRecord(0x103, 0x000127FF, "Almost").setText(78, "S0000007").questNumber(7))
      .add(itemRecord(0x104, 701, "Over the master").setText(87, "S0000003").questNumber(3))
      .add(itemRecord(0x105, 0x00012800, "No quest"))
      .add(potionRecord(0x106, 700, "Healing", 0x0027).questNumber(kQuest))
      .add(containerRecord(0x00013500, 0x00012713, 44))
      .add(itemRecord(0x107, 0x00013500, "Foe's Key").setText(81, "S0000009").questNumber(-2));
  slot.write();
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-q", "0"});
  // No container header: each listed item counts as in the container already headed.
  EXPECT_EQ(slot.slotLine(false) + "-- Quest-related items:\n" +
                itemLine(2, "Master Amulet", "S0000005") +
                itemLine(5, "Dropped Letter", "S0000007") + itemLine(11, "Foe's Key", "S0000009") +
                "-- Legend:  (*) equipped, (n/m) uses/max uses, [n] resale value,\n"
                "--          (-) quest item, [ffffffff] associated quest file,\n"
                "--          (+) enchanted item.\n"
                "-- Reported 3 items out of 11 chunks.\n"
                "-- SaveTree player record is 1 at 0x21\n"
                "-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

}  // namespace
