// "-d": the control panel record's rendering detail is set to its maximum, 0xF0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/ItemRunText.h"
#include "support/GameRun.h"

namespace {

using namespace fixture;
using namespace itemtext;

// Tells of the setting, not of a write: it is printed too when the byte already held 0xF0 and when
// the write fails later.
const char* kUpdated = "-- Control panel record updated.\n";

TEST(ControlPanelUpdateTest, SetsTheDetailAndTheWalkGoesOn) {
  // The player record after the panel shows that the walk read on from the next entry.
  TreeSlot slot({controlPanelRecord(0x20, 0x12), playerRecord("Aldric Vane")});
  const SkryResult result = slot.run({"-d", "0"});
  EXPECT_EQ(usingLine(slot.game(), true) + kUpdated + playerLine(2, slot.tree().recordOffset(1)) +
                "-- Done.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  Bytes expected = slot.original();
  // The setting is the byte at offset 72 of the record, so the saved file may differ from the
  // original in that one byte, 0x12 becoming 0xF0.
  expected.at(slot.tree().recordOffset(0) + 72) = 0xF0;
  EXPECT_EQ(expected, readFile(slot.game().saveTreePath(0)));
  // The backup has to hold the bytes from before the edit, not a copy of the changed file.
  EXPECT_EQ(slot.original(), readFile(slot.slotFile("SAVETREE.BAK")));
}

TEST(ControlPanelUpdateTest, AlreadyAtMaximumSaysSoAndWritesNothing) {
  TreeSlot slot({playerRecord("Aldric Vane"), controlPanelRecord(0x20, 0xF0), Record(0x0C, 2),
                 itemRecord(0x30, 0x00012714, "Dagger")});
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-d", "0"});
  // The player is the first record here, so its line names chunk 1 and offset 33, where the first
  // record starts.
  EXPECT_EQ(usingLine(slot.game(), true) + kUpdated + playerLine(1, 33) + "-- Done.\n", result.out);
  // The bytes are there already: no backup, no write.
  EXPECT_EQ(before, slot.snapshot());
}

// Offset 72 exists only in a record of at least 73 bytes. With 120 bytes, the 0x5A in the last one
// must come through the edit unchanged; with 72 the last offset is 71, so neither the message nor
// a write follows.
TEST(ControlPanelUpdateTest, LongerRecordWrittenWholeShorterLeftAlone) {
  TreeSlot longer(
      {controlPanelRecord(0x20, 0).resize(120).set8(119, 0x5A), playerRecord("Aldric Vane")});
  EXPECT_EQ(usingLine(longer.game(), true) + kUpdated +
                playerLine(2, longer.tree().recordOffset(1)) + "-- Done.\n",
            longer.run({"-d", "0"}).out);
  Bytes expected = longer.original();
  expected.at(longer.tree().recordOffset(0) + 72) = 0xF0;
  EXPECT_EQ(expected, readFile(longer.game().saveTreePath(0)));

  // 72 bytes end before the setting.
  TreeSlot shorter({controlPanelRecord(0x20, 0).resize(72), playerRecord("Aldric Vane")});
  const FileSnapshot before = shorter.snapshot();
  EXPECT_EQ(usingLine(shorter.game(), true) + playerLine(2, shorter.tree().recordOffset(1)) +
                "-- Done.\n",
            shorter.run({"-d", "0"}).out);
  EXPECT_EQ(before, shorter.snapshot());
}

// A slot without the record is no error: status 0, no message and unchanged files.
TEST(ControlPanelUpdateTest, NoRecordNoChange) {
  TreeSlot slot({playerRecord("Aldric Vane"), itemRecord(0x30, 0x00012714, "Dagger")});
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-d", "0"});
  EXPECT_EQ(usingLine(slot.game(), true) + playerLine(1, 33) + "-- Done.\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

// The walk has printed its lines before the write fails, so kUpdated appears although the file
// keeps its old bytes. Status 4, the error text and the absent last line tell of the failure.
TEST(ControlPanelUpdateTest, FailedWriteEndsTheRunWithTheFileAsItWas) {
  TreeSlot slot({playerRecord("Aldric Vane"), controlPanelRecord(0x20, 0x12)});
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = runWithFailingWrite(slot.game(), {"-d", "0"});
  const std::string path = shownSaveTreePath(slot.game(), 0);
  EXPECT_EQ(4, result.status);
  // The new file is written when the run commits, after the walk: no "-- Done." follows.
  EXPECT_EQ(usingLine(slot.game(), true) + kUpdated + playerLine(1, 33), result.out);
  EXPECT_EQ(path + "(28) No space left on device\n", result.err);
  EXPECT_EQ(before, slot.snapshot());
}

}  // namespace
