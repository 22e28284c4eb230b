// "-t": the description of every shown player field as one TCL list, in a file of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/PlatformText.h"
#include "support/TestText.h"

namespace {

using namespace fixture;

// Runs skry with "-t" on a prepared slot and checks the exit status, both output streams and the
// file written. The fixture holds a guild record followed by a player record; gtest builds it anew
// for each test, so no test sees a sheet.tcl left by another. Two tests read the file back as
// lines, one checking by position and one by key. The other two cover a slot with no player record
// and output that fails at the open or at the write.
class TclExportTest : public ::testing::Test {
 protected:
  SkryResult run(const std::vector<std::string>& arguments) { return slot_.run(arguments); }
  std::string slotLine() const {
    return "-- Using slot 0 `" + shownSaveTreePath(slot_.game(), 0) + "' for input.\n";
  }

  // The order matters: the player record comes second, which is why the expected output says
  // "player record is 2".
  TreeSlot slot_{
      SaveTree().add(guildRecord(0x00001234, 41)).add(playerRecord("Aldric Vane")).separator()};
};

TEST_F(TclExportTest, WritesOneLinePerShownField) {
  const SkryResult result = run({"-tsheet.tcl", "0"});
  EXPECT_EQ(result.out, slotLine() + "-- SaveTree player record is 2 at 0x75\n-- Done.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  const std::vector<std::string> lines =
      linesOf(fromPlatformText(textOf(readFile(slot_.root() / "sheet.tcl"))));
  // 184 field lines between the two braces make 186. The assertion ends the test on any other
  // count, before the fixed indexes below could run past the vector.
  ASSERT_EQ(lines.size(), 186u);
  EXPECT_EQ(lines[0], "{");
  EXPECT_EQ(lines[185], "}");
  // The 35 skills first, then the general rows without the separators and the fatigue line.
  const std::pair<std::size_t, const char*> expected[] = {
      {1, " { medical { {offset 228} {size 2} {label \"Medical\"} {hard 0} {mask 0} } }"},
      {10, " { deadric { {offset 282} {size 2} {label \"Daedric\"} {hard 0} {mask 0} } }"},
      {35, " { criticalHit { {offset 432} {size 2} {label \"Critical Hit\"} {hard 0} {mask 0} } }"},
      {36, " { name { {offset 71} {size 32} {label \"Name\"} {hard 0} {mask 0} } }"},
      {53, " { gender { {offset 135} {size 1} {label \"Gender\"} {hard 0} {mask -1} } }"},
      {54,
       " { transporation { {offset 136} {size 2} {label \"Transporation\"} {hard 0} {mask 0} } "
       "}"},
      {56,
       " { startingSkill { {offset 159} {size 2} {label \"Starting skill\"} {hard 0} {mask 0} } "
       "}"},
      {95, " { criticalFire { {offset 634} {size -8} {label \"Fire\"} {hard -45875} {mask 8} } }"},
      {109,
       " { 3.0xInt { {offset 635} {size -513} {label \"Mana 3.0x\"} {hard 32768} {mask 1} } }"},
      {107,
       " { noLightMana { {offset 635} {size -512} {label \"No mana in light\"} {hard -32768} "
       "{mask 256} } }"},
      {161,
       " { forbidTower { {offset 645} {size -4096} {label \"Forbid tower shield\"} {hard -3277} "
       "{mask 4096} } }"},
      {170, " { className { {offset 659} {size 24} {label \"Class name\"} {hard 0} {mask 0} } }"},
      {184, " { minor6 { {offset 658} {size 1} {label \"Minor Skill 6\"} {hard 0} {mask 0} } }"},
  };
  for (const auto& [index, line] : expected) EXPECT_EQ(lines[index], line) << index;
  for (std::size_t i = 1; i < 185; ++i) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(lines[i].rfind(" { ", 0), 0u) << i;
    EXPECT_EQ(lines[i].find("Fatigue"), std::string::npos) << i;
    EXPECT_EQ(lines[i].find("{label \"\"}"), std::string::npos) << i;
  }
}

// Every field of the sheet once, by its key, with its place in the record: also those that
// "-p" does not find, which the field table holds behind its empty entry.
TEST_F(TclExportTest, NamesEveryFieldOnceWithItsPlace) {
  ASSERT_EQ(run({"-tsheet.tcl", "0"}).status, 0);
  const std::vector<std::string> lines =
      linesOf(fromPlatformText(textOf(readFile(slot_.root() / "sheet.tcl"))));
  ASSERT_EQ(lines.size(), 186u);
  std::map<std::string, std::string> byKey;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    // The key starts after the three characters " { " and ends at the next space: for " { medical
    // { " that space is at 10, giving 10 - 3 = 7 characters.
    const std::string key = lines[i].substr(3, lines[i].find(' ', 3) - 3);
    EXPECT_TRUE(byKey.emplace(key, lines[i]).second) << key << " twice";
  }
  // Count before the lookups below: operator[] adds an empty entry for a missing key, which then
  // fails its comparison but would also raise the size.
  EXPECT_EQ(byKey.size(), 184u);
  EXPECT_EQ(byKey["secondRace"],
            " { secondRace { {offset 569} {size 1} {label \"Second race\"} {hard 0} {mask 0} } }");
  EXPECT_EQ(byKey["className"],
            " { className { {offset 659} {size 24} {label \"Class name\"} {hard 0} {mask 0} } }");
  EXPECT_EQ(byKey["minor6"],
            " { minor6 { {offset 658} {size 1} {label \"Minor Skill 6\"} {hard 0} {mask 0} } }");
}

TEST_F(TclExportTest, ASlotWithoutPlayerLeavesTheFileEmpty) {
  const TreeSlot empty(SaveTree().add(guildRecord(0x00001234, 41)).separator());
  const SkryResult result = empty.run({"-tsheet.tcl", "0"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "-- Using slot 0 `" + shownSaveTreePath(empty.game(), 0) + "' for input.\n-- Done.\n");
  // Without a player record not even the braces are written, yet the run still ends with status 0.
  EXPECT_EQ(readFile(empty.root() / "sheet.tcl"), Bytes());
}

TEST_F(TclExportTest, AFileThatCannotBeOpenedOrWritten) {
  // The "0" is still taken as the slot, not as the file name. The open fails before the player
  // record is reported, and the error line has no name in front of its number.
  const SkryResult unnamed = run({"-t", "0"});
  EXPECT_EQ(unnamed.status, 5);
  EXPECT_EQ(unnamed.out, slotLine());
  EXPECT_EQ(unnamed.err, "(2) No such file or directory\n");

#ifndef _WIN32
  // /dev/full opens normally and refuses the data with "no space", so the player line is already
  // out when the run fails, with status 4 instead of 5 and no "-- Done." line.
  const SkryResult full = run({"-t/dev/full", "0"});
  EXPECT_EQ(full.status, 4);
  EXPECT_EQ(full.out, slotLine() + "-- SaveTree player record is 2 at 0x75\n");
  EXPECT_EQ(full.err, "/dev/full(28) No space left on device\n");
#endif
}

}  // namespace
