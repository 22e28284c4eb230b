// "-R": byte 37 of every faction with an id from 2 to 16 set to 1 in SAVEVARS.DAT, nothing
// else written.
#include <gtest/gtest.h>

#include <string>

#include "structural/StructuralSlot.h"

namespace {

using namespace fixture;
using structural::asText;
using structural::Slot;

constexpr std::int16_t kIds[] = {1, 2, 17, 16, 9, 0, -5, 3};

void daedraSlot(Slot& slot) {
  slot.add(playerRecord("Aldric Vane"));
  for (std::int16_t id : kIds) {
    slot.faction(factionRecord(id, "Daedra " + std::to_string(id), 0)
                     .set16(37, 0x0302)
                     .fill(60, 20, static_cast<std::uint8_t>(id)));
  }
  slot.write();
}

std::string slotOutput(const Slot& slot) {
  return slot.slotLine(false) + "-- SaveTree player record is 1 at 0x21\n";
}

TEST(DaedraResetTest, SetsByte37OfIds2To16AndKeepsTheOldFile) {
  Slot slot;
  daedraSlot(slot);
  const FileSnapshot before = slot.snapshot();
  const SkryResult result = slot.run({"-R", "0"});
  EXPECT_EQ(slotOutput(slot) + "-- Done.\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);

  SaveVars vars;
  for (std::int16_t id : kIds) {
    Record record = factionRecord(id, "Daedra " + std::to_string(id), 0)
                        .set16(37, 0x0302)
                        .fill(60, 20, static_cast<std::uint8_t>(id));
    if (id >= 2 && id <= 16) record.set16(37, 1);
    vars.add(record);
  }
  // The file as it was is the newest backup, the first generation and the oldest state; the
  // oldest state of the slot holds SAVETREE.DAT as it is too.
  FileSnapshot expected = before;
  for (const char* backup : {"SAVEVARS.BAK", "SAVEVARS.B01", "SAVEVARS.ORG"}) {
    expected[slot.key(backup)] = before.at(slot.key("SAVEVARS.DAT"));
  }
  expected[slot.key("SAVETREE.ORG")] = before.at(slot.key("SAVETREE.DAT"));
  expected[slot.key("SAVEVARS.DAT")] = asText(vars.bytes());
  fixture::addFirstEditHistory(
      expected, [&](const std::string& name) { return slot.key(name); }, slot.lastCommand());
  EXPECT_EQ(expected, slot.snapshot());
}

TEST(DaedraResetTest, FailedWriteEndsWithStatus4AndTheFileAsItWas) {
  Slot slot;
  daedraSlot(slot);
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.program = SKRY_FAULTS_PATH;
  // The new file beside SAVEVARS.DAT (SAVEVARS.T?? in test builds) is written at the commit.
  invocation.environment["SKRY_FAULT"] = "write:SAVEVARS.T??";
  const SkryResult result = slot.run({"-R", "0"}, invocation);
  EXPECT_EQ(slotOutput(slot), result.out);
  EXPECT_EQ(slot.shownVars() + "(28) No space left on device\n", result.err);
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(before, slot.snapshot());
}

TEST(DaedraResetTest, UnreadableOrWrongSizedFactionDataEndsTheRun) {
  Slot missing;
  missing.add(playerRecord("Aldric Vane"));
  missing.write();  // no SAVEVARS.DAT
  const SkryResult none = missing.run({"-R", "0"});
  EXPECT_EQ(slotOutput(missing), none.out);
  // A path that cannot be found is used as the run spelled it.
  EXPECT_EQ(missing.shownVars() + "(2) No such file or directory\n", none.err);
  EXPECT_EQ(3, none.status);

  Slot odd;
  odd.add(playerRecord("Aldric Vane"));
  odd.write();
  writeFile(odd.path("SAVEVARS.DAT"), SaveVars().add(factionRecord(2, "D", 0)).raw({0}).bytes());
  const FileSnapshot before = odd.snapshot();
  const SkryResult result = odd.run({"-R", "0"});
  EXPECT_EQ(slotOutput(odd) + "Faction data unavailable without at least patch .175.\n",
            result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(10, result.status);
  EXPECT_EQ(before, odd.snapshot());
}

}  // namespace
