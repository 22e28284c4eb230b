// End-to-end cases of the character sheet: the blocks whose shape depends on the slot.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sheet/SheetText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;
using namespace sheettext;

// 14 characters: 26 blanks stand before it in the 40 wide affiliations line, 18 in the 32 wide
// quests line.
const std::string kNone = "***  None  ***";

// Race 2 is the Nord of the expected titles. Tests chain setters onto this record for the fields
// they need; the rest stays as playerRecord leaves it.
Record plainPlayer() {
  return playerRecord("Ardan", "Warrior", 2);
}

// Gives each test its own temporary game directory. A test builds a SaveTree, passes it to run(),
// then compares the output, or a section of it, with text composed from the helpers in sheettext.
// expectFilesUnchanged() has a meaning only after run(), which takes the snapshot it compares
// with.
class SheetRunTest : public ::testing::Test {
 protected:
  SheetRunTest() : game(temp.path() / "game") {}

  /// Writes the slot (SAVEVARS.DAT only when given) and runs "skry 0" on it.
  SkryResult run(const SaveTree& tree, const std::optional<SaveVars>& vars = std::nullopt) {
    game.writeSaveTree(0, tree);
    if (vars) game.writeSaveVars(0, *vars);
    // Taken after the slot is written and before skry starts, so the test's own files count as the
    // starting state and a later difference comes from the run.
    before = snapshotFiles(temp.path());
    return runSkry({"0"}, game.skry(), temp.path());
  }

  /// The sheet wrote nothing, and left no backup.
  void expectFilesUnchanged() { EXPECT_EQ(before, snapshotFiles(temp.path())); }

  // Must stay declared before game: members are initialised in declaration order, and game's path
  // is built from temp.path(). In reverse order of destruction the directory also outlives game.
  TempDir temp;
  GameDirectory game;
  FileSnapshot before;
};

// Without a guild record the sheet gets to its end with status 0 although SAVEVARS.DAT is absent.
// With a membership the same absence ends the run with status 3, as
// MissingSaveVarsWithAMembershipEndsWithStatus3 shows.
TEST_F(SheetRunTest, SlotWithoutMembershipsNeedsNoSaveVars) {
  SaveTree tree;
  tree.add(plainPlayer()).separator();
  const SkryResult result = run(tree);  // no SAVEVARS.DAT at all

  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the output
  // begins with this text.
  EXPECT_EQ(0u, result.out.rfind(sheetOpening(game, 1, static_cast<unsigned>(tree.recordOffset(0)),
                                              "                   Ardan, the Nord Warrior"),
                                 0));
  EXPECT_EQ(heading("Affiliations", 39) + right(kNone, 40) + "\n\n",
            section(result.out, "Affiliations", "Active Quests"));
  // No quests: "None" in 32. No bank accounts record: no bank block, so two empty lines in a
  // row. No home, no ship. A record of zeros: dagger 0 in use; spell-point code 0 (3.0x, +0.5)
  // and no hit points per level (8 x -0.1) give 65536 + 32768 - 52432 = 45872, 0.71. Level 0
  // counts as level 1, so 1 + 0 - 0 + 1 increases.
  EXPECT_EQ(heading("Active Quests", 40) + right(kNone, 32) + "\n" + "\n" + "\n" +
                "   Difficulty dagger in use:     0.00 (0)\n"
                "   Calculated difficulty dagger: 0.71 (45872, delta=-45872)\n"
                "   Next level (1) after 2 skill increases.\n"
                "-- Done.\n",
            section(result.out, "Active Quests", ""));
  expectFilesUnchanged();
}

// A single membership is followed by two line breaks after its own, as are three, while two
// memberships are followed by one. The title comes from type 3 and rank 9; had the later record
// with id 41 been taken, the line would read Later Knives (Archmage).
TEST_F(SheetRunTest, OneMembershipIsFollowedByAnEmptyLine) {
  SaveTree tree;
  tree.add(plainPlayer()).add(guildRecord(0x100, 41, 9)).separator();
  // Two records with id 41: the first in the file is the one found.
  const SkryResult result = run(tree, SaveVars()
                                          .add(factionRecord(7, "Elsewhere", 10))
                                          .add(factionRecord(41, "The Quiet Knives", 3))
                                          .add(factionRecord(41, "Later Knives", 10)));
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(heading("Affiliations", 39) + spaces(8) + right("The Quiet Knives", 27) +
                " (Master Assassin)\n" + "\n" + "\n",
            section(result.out, "Affiliations", "Active Quests"));
  expectFilesUnchanged();
}

// 43 was added last and is printed first.
TEST_F(SheetRunTest, TwoMembershipsNewestFirstWithoutAnEmptyLine) {
  SaveTree tree;
  tree.add(plainPlayer()).add(guildRecord(0x100, 42, -1)).add(guildRecord(0x101, 43, 1));
  tree.separator();
  const SkryResult result = run(tree, SaveVars()
                                          .add(factionRecord(42, "Lockwardens", 4))
                                          .add(factionRecord(43, "Order of the Ninth Bell", -1)));
  EXPECT_EQ(0, result.status);
  // A guild type outside 0 to 11 uses the default list; a negative rank is "Rank -1".
  EXPECT_EQ(heading("Affiliations", 39) + spaces(8) + right("Order of the Ninth Bell", 27) +
                " (Initiate)\n" + spaces(8) + right("Lockwardens", 27) + " (Rank -1)\n" + "\n",
            section(result.out, "Affiliations", "Active Quests"));
}

// Covers three ways a line can depart from the plain form: a rank outside the title list, a
// faction id without a record, and a name wider than its field. A missing faction puts a message
// on the line before its own and does not change the exit status.
TEST_F(SheetRunTest, ThreeMembershipsWithDefaultTitlesAndAMissingFaction) {
  SaveTree tree;
  tree.add(plainPlayer())
      .add(guildRecord(0x100, 82, 9))
      .add(guildRecord(0x101, 99, 3))
      .add(guildRecord(0x102, 17, 12))
      .separator();
  // 29 characters, so right() adds no blanks and the title in parentheses moves two places to the
  // right.
  const std::string longName = "The Temple of the Eight Winds";  // longer than 27
  const SkryResult result =
      run(tree,
          SaveVars().add(factionRecord(82, longName, 0)).add(factionRecord(17, "Hollow Choir", 5)));
  EXPECT_EQ(0, result.status);
  // Newest first: 17 (type 5 has no list of its own; rank 12 lies outside it), 99 (not in
  // the faction data), 82 (a temple, type 0, uses the default list).
  EXPECT_EQ(heading("Affiliations", 39) + spaces(8) + right("Hollow Choir", 27) + " (Rank 12)\n" +
                "-- Missing faction.\n" + spaces(8) + right("Faction 99", 27) + " (missing)\n" +
                spaces(8) + longName + " (Patriarch)\n" + "\n" + "\n",
            section(result.out, "Affiliations", "Active Quests"));
  EXPECT_EQ("-- Done.\n", result.out.substr(result.out.size() - 9));
}

// A file that holds no faction records still has a valid size: the lookup misses, the sheet goes
// on and the status is 0. That sets it apart from a file of the wrong size, which ends the run
// with status 10.
TEST_F(SheetRunTest, EveryLookupMissesInFactionDataWithoutRecords) {
  SaveTree tree;
  tree.add(plainPlayer()).add(guildRecord(0x100, 41, 2)).separator();
  const SkryResult result = run(tree, SaveVars());  // exactly 6096 bytes
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(heading("Affiliations", 39) + "-- Missing faction.\n" + spaces(8) +
                right("Faction 41", 27) + " (missing)\n" + "\n" + "\n",
            section(result.out, "Affiliations", "Active Quests"));
}

TEST_F(SheetRunTest, FactionDataOfTheWrongSizeEndsTheSheetAtTheAffiliations) {
  // One stray byte and 91 of them are both refused, even though the faction being looked for is
  // present in the records before them. Each round writes slot 0 again in the same game directory.
  for (const std::size_t extra : {std::size_t{1}, std::size_t{91}}) {
    SaveTree tree;
    tree.add(plainPlayer()).add(guildRecord(0x100, 41, 2)).separator();
    const SkryResult result =
        run(tree, SaveVars().add(factionRecord(41, "Mages", 10)).raw(Bytes(extra, 0)));
    EXPECT_EQ(10, result.status) << extra;
    const std::string tail =
        heading("Affiliations", 39) + "Faction data unavailable without at least patch .175.\n";
    // Has to be an ASSERT: with output shorter than tail, the unsigned subtraction below would
    // wrap and substr would throw std::out_of_range instead of reporting a failed check.
    ASSERT_GE(result.out.size(), tail.size());
    EXPECT_EQ(tail, result.out.substr(result.out.size() - tail.size())) << extra;
    EXPECT_EQ(std::string::npos, result.out.find("-- Done.")) << extra;
    expectFilesUnchanged();
  }
}

TEST_F(SheetRunTest, ShortSaveVarsIsFactionDataOfTheWrongSize) {
  SaveTree tree;
  tree.add(plainPlayer()).add(guildRecord(0x100, 41, 2)).separator();
  // Written directly and before run(), which is then called without vars and so does not replace
  // it. 100 bytes is less than the 6096 of faction data without records.
  writeFile(game.saveVarsPath(0), Bytes(100, 0));
  const SkryResult result = run(tree);
  EXPECT_EQ(10, result.status);
  const std::string tail =
      heading("Affiliations", 39) + "Faction data unavailable without at least patch .175.\n";
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(tail, result.out.substr(result.out.size() - tail.size()));
}

// The heading is already printed when the file turns out to be missing, so standard output ends
// right after it, and the error line, which starts with the file's path, goes to standard error.
TEST_F(SheetRunTest, MissingSaveVarsWithAMembershipEndsWithStatus3) {
  SaveTree tree;
  tree.add(plainPlayer()).add(guildRecord(0x100, 41, 2)).separator();
  const SkryResult result = run(tree);
  EXPECT_EQ(3, result.status);
  const std::string tail = heading("Affiliations", 39);
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(tail, result.out.substr(result.out.size() - tail.size()));
  EXPECT_EQ(0u, result.err.rfind(shownSaveVarsPath(game, 0) + "(", 0)) << result.err;
  expectFilesUnchanged();
}

TEST_F(SheetRunTest, ThreeQuestsMakeTwoRows) {
  SaveTree tree;
  tree.add(plainPlayer())
      .add(qbnImageRecord(0x200, 1).setText(77, "Q0101"))
      .add(qbnImageRecord(0x201, -2).setText(77, "A quest of long name"))
      .add(qbnImageRecord(0x202, 127).setText(77, "Q9"))
      .separator();
  const SkryResult result = run(tree);
  EXPECT_EQ(0, result.status);
  // Newest first; the number is signed; a name longer than 17 is written whole.
  EXPECT_EQ(heading("Active Quests", 40) +
                row(40, {right("(", 8) + "127)" + right("Q9", 17),
                         right("(", 8) + "-2)" + "A quest of long name"}) +
                row(40, {right("(", 8) + "1)" + right("Q0101", 17)}) + "\n" + "\n",
            section(result.out, "Active Quests", "   Difficulty dagger"));
}

TEST_F(SheetRunTest, HomeAndShipLines) {
  struct Case {
    // Wider than the 32-bit field because 0xFED40010 does not fit a signed 32-bit integer.
    std::int64_t home;  // 32-bit at 187: low half #3, high half #2
    int shipLow;        // 16-bit at 191
    int shipHigh;       // 16-bit at 193
    std::string lines;
  };
  // The high half of the home is signed and the low half unsigned: 0xFED4 is 65236 - 65536 = -300,
  // while 0xFFFF stays 65535. A home of 0 prints no line. Among these ships the pair 1 and 993 is
  // the large one; the same numbers swapped, or just one of the two halves matching, give a small
  // ship, and two zeros give none.
  const Case cases[] = {
      {0xFED40010, 1, 993, "   Owns a home (#2=-300 #3=16)\n   Owns a large ship.\n"},
      {0x00050000, 993, 1, "   Owns a home (#2=5 #3=0)\n   Owns a small ship.\n"},
      {0x0000FFFF, 1, 0, "   Owns a home (#2=0 #3=65535)\n   Owns a small ship.\n"},
      {0, 0, 993, "   Owns a small ship.\n"},
      {0, 2, 993, "   Owns a small ship.\n"},
      {0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SaveTree tree;
    tree.add(plainPlayer().set32(187, c.home).set16(191, c.shipLow).set16(193, c.shipHigh))
        .separator();
    const SkryResult result = run(tree);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(heading("Active Quests", 40) + right(kNone, 32) + "\n\n\n" + c.lines,
              section(result.out, "Active Quests", "   Difficulty dagger"))
        << c.lines;
  }
}

TEST_F(SheetRunTest, TitleLineOfConditionsAndOriginalClass) {
  struct Case {
    int race;
    int secondRace;
    bool originalClass;
    std::string title;
  };
  // Races 8, 9 and 10 are conditions, so the title takes the race itself from byte 569 and puts
  // the condition after it. For an ordinary race, an original class record puts Werewolf in front
  // of the race instead. With race 8 in the last case that record adds nothing to the title, and
  // the unlisted second race 11 falls back to Race 11.
  const Case cases[] = {
      {8, 0, false, "Ardan, the Breton Vampire Warrior"},
      {9, 6, false, "Ardan, the Khajiit Werewolf Warrior"},
      {10, 7, false, "Ardan, the Argonian Wereboar Warrior"},
      {2, 0, true, "Ardan, the Werewolf Nord Warrior"},
      {8, 11, true, "Ardan, the Race 11 Vampire Warrior"},
  };
  for (const Case& c : cases) {
    SaveTree tree;
    tree.add(plainPlayer().set8(138, c.race).set8(569, c.secondRace));
    if (c.originalClass) tree.add(originalClassRecord(0x300));
    tree.separator();
    const SkryResult result = run(tree);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u,
              result.out.rfind(sheetOpening(game, 1, static_cast<unsigned>(tree.recordOffset(0)),
                                            spaces(19) + c.title),
                               0))
        << c.title;
  }
}

TEST_F(SheetRunTest, SpellPointCellOfEachKindOfCode) {
  struct Case {
    int advantageWord;
    std::string row;
    std::string dagger;
  };
  // With nothing else set and 8 hit points per level, the sum is 1.00 plus the cell's weight.
  const Case cases[] = {
      {0x0C00, row(36, {cell(28, "Mana 1.5x", "Yes")}), "1.21 (78644, delta=-78644)"},
      {0x0000, row(36, {cell(28, "Mana 3.0x", "Yes")}), "1.51 (98304, delta=-98304)"},
      {0x1400, row(36, {cell(28, "Mana 0.5x", "Yes")}), "1.01 (65536, delta=-65536)"},
      // "Unknown" makes the cell 36 long, past the stop at 34: it is filled to the next, 70.
      {0x1800, fill(cell(28, "Mana (code 6)", "Unknown"), 70) + "\n", "1.01 (65536, delta=-65536)"},
      {0x8000, fill(cell(28, "Mana (code -32)", "Unknown"), 70) + "\n",
       "1.01 (65536, delta=-65536)"},
  };
  for (const Case& c : cases) {
    SaveTree tree;
    tree.add(plainPlayer().set16(635, c.advantageWord).set16(683, 8)).separator();
    const SkryResult result = run(tree);
    EXPECT_EQ(0, result.status);
    const std::string attributes = section(result.out, "Other attributes", "Light ");
    // c.row already ends with a line break, so the one added here asks for an empty line after it,
    // and the one in front asks that the cell starts its line.
    EXPECT_NE(std::string::npos, attributes.find("\n" + c.row + "\n")) << c.row << attributes;
    EXPECT_NE(std::string::npos,
              result.out.find("   Calculated difficulty dagger: " + c.dagger + "\n"))
        << c.row;
  }
}

TEST_F(SheetRunTest, SkillNumbersOutsideTheTableAreUnknownSkills) {
  SaveTree tree;
  Record player = plainPlayer();
  player.set16(228 + 6 * 34, 77).set16(230 + 6 * 34, 3);  // Critical Hit
  // Six skill numbers, three primary and then three major, each a signed byte: 0xFF reads -1 and
  // 0x9C reads 156 - 256 = -100. 34 is the last number with a name; those outside the table show
  // 0/0.
  player.setBytes(647, {35, 0xFF, 34, 0x9C, 1, 2});
  tree.add(player).separator();
  const SkryResult result = run(tree);
  EXPECT_EQ(0, result.status);
  auto c = [](std::string_view label, std::string_view value) { return cell(16, label, value); };
  EXPECT_EQ(
      heading("Primary skills", 45) +
          row(26, {c("Unknown skill 35", "0/0"), c("Unknown skill -1", "0/0"),
                   c("Critical Hit", "77/3")}) +
          "\n" + heading("Major skills", 44) +
          row(26, {c("Unknown skill -100", "0/0"), c("Etiquette", "0/0"), c("Street", "0/0")}) +
          "\n",
      section(result.out, "Primary skills", "Minor skills"));
}

TEST_F(SheetRunTest, BankBalancesBlock) {
  Record bank = bankAccountsRecord(0x400);
  // One character more than the field of 10, which makes the cell 3 + 24 + 2 + 11 = 40 long and
  // pushes it past the first stop at 38.
  bankAccount(bank, 0, -2147483647 - 1);  // eleven characters
  bankAccount(bank, 5, -5, -7);
  bankAccount(bank, 61, 3);
  SaveTree tree;
  tree.add(plainPlayer()).add(bank).separator();
  const SkryResult result = run(tree);
  EXPECT_EQ(0, result.status);
  // A 40-character first cell is filled to the next stop, 78; the one after it, with its loan,
  // runs past 118 and is filled to 158. The last cell, 39 characters, needs no fill.
  const std::string first = "   " + right("Alik'r Desert", 24) + ": " + "-2147483648";
  // 3 + 24 + 2 + 10 + 5 = 44 characters. Starting at 78 it ends at 122, so the fill goes on to 158
  // and the third cell begins a new line.
  const std::string second = "   " + right("Dwynnen", 24) + ": " + right("-5", 10) + " (-7)";
  const std::string third = "   " + right("Cybiades", 24) + ": " + right("3", 10);
  EXPECT_EQ(heading("Bank balances", 46) + fill(fill(first, 78) + second, 158) + "\n" + third +
                "\n" + "\n" + "   Difficulty dagger in use:     0.00 (0)\n",
            section(result.out, "Bank balances", "   Calculated"));
}

// A bank record whose accounts are left unset gives the same output as no bank record: neither the
// heading nor an extra empty line appears.
TEST_F(SheetRunTest, BankRecordWithoutAccountsPrintsNoBlock) {
  SaveTree tree;
  tree.add(plainPlayer()).add(bankAccountsRecord(0x400)).separator();
  const SkryResult result = run(tree);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(heading("Active Quests", 40) + right(kNone, 32) + "\n\n\n",
            section(result.out, "Active Quests", "   Difficulty dagger"));
}

TEST_F(SheetRunTest, ShortBankRecordReadsZerosPastItsEnd) {
  Record bank = bankAccountsRecord(0x400);
  // A loan alone is enough to list the region, with its balance shown as 0.
  bankAccount(bank, 0, 0, 12);
  // Stored as the bytes 01 02 03 00. After the cut 01 02 remain and the others read as zero, so
  // the balance shows as 0x0201 = 513. The region's loan lies past the end too, reads 0 and is not
  // shown.
  bankAccount(bank, 1, 0x00030201);
  bank.resize(86);  // region 1's balance keeps its first two bytes only
  SaveTree tree;
  tree.add(plainPlayer()).add(bank).separator();
  const SkryResult result = run(tree);
  EXPECT_EQ(0, result.status);
  const std::string first = "   " + right("Alik'r Desert", 24) + ": " + right("0", 10) + " (12)";
  const std::string second = "   " + right("Dragontail Mountains", 24) + ": " + right("513", 10);
  // The first cell is 44 characters because of its loan and is filled to 78. The second adds 39,
  // ends at 117 and is filled to the stop at 118.
  EXPECT_EQ(heading("Bank balances", 46) + fill(fill(first, 78) + second, 118) + "\n" + "\n",
            section(result.out, "Bank balances", "   Difficulty dagger"));
}

}  // namespace
