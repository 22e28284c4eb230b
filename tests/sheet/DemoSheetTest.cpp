// The whole character sheet of the demo game directory, written out from the demo's data
// (tools/DemoGame.cpp) and the sheet's layout rules.
#include <gtest/gtest.h>

#include <string>

#include "DemoGame.h"
#include "sheet/SheetText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace sheettext;

// Expected attributes and general values, two to a row, with the mana alone in the ninth. Starting
// skill 212 and level 7 also enter the count of levels left in ending(), so a change in the demo
// data can reach both places.
std::string attributeBlock() {
  auto c = [](std::string_view label, std::string_view value) { return cell(18, label, value); };
  return row(40, {c("Strength", "58/62"), c("Gender", "Female")}) +
         row(40, {c("Intelligence", "71/75"), c("Transporation", "05")}) +
         row(40, {c("Will", "62/64"), c("Starting skill", "212")}) +
         row(40, {c("Agility", "55/57"), c("Base health", "34")}) +
         row(40, {c("Endurance", "49/53"), c("Current health", "88/102")}) +
         row(40, {c("Personality", "44/46"), c("Reflex", "02")}) +
         row(40, {c("Speed", "60/63"), c("Level", "7")}) +
         row(40, {c("Luck", "52/54"), c("Gold", "2731")}) + row(40, {c("Current mana", "96/131")});
}

std::string reputationBlock() {
  auto c = [](std::string_view label, std::string_view value) { return cell(18, label, value); };
  return "\n" + heading("Reputation", 44) +
         row(26, {c("Commoners", "12"), c("Merchants", "5"), c("Scholars", "18")}) +
         row(26, {c("Nobility", "-3"), c("Underworld", "0")});
}

// Thirty-five skills sorted by label, three to a row, so a new skill or label moves the cells
// behind it. The twelve skills of the class come again in classSkills() with the same pairs.
std::string skillBlock() {
  auto c = [](std::string_view label, std::string_view value) { return cell(16, label, value); };
  // By label; level and second word of each skill's entry.
  return "\n" + heading("Player skill levels", 48) + "\n" +
         row(26, {c("Alteration", "49/5"), c("Archery", "17/29"), c("Axe", "65/3")}) +
         row(26, {c("BackStab", "48/7"), c("Blunt", "41/16"), c("Centaur", "57/23")}) +
         row(26, {c("Climb", "11/34"), c("Critical Hit", "54/2"), c("Daedric", "44/37")}) +
         row(26, {c("Destruction", "58/6"), c("Dodging", "24/20"), c("Dragon", "31/11")}) +
         row(26, {c("Etiquette", "53/13"), c("Giant", "55/38"), c("Hand-to-hand", "28/30")}) +
         row(26, {c("Harpy", "18/25"), c("Illusion", "50/32"), c("Impish", "33/36")}) +
         row(26, {c("Jump", "5/39"), c("LockPick", "9/9"), c("Long Blade", "64/17")}) +
         row(26, {c("Medical", "16/0"), c("Merchant", "46/22"), c("Mysticism", "39/31")}) +
         row(26, {c("Nymph", "7/24"), c("Orc", "42/12"), c("Pickpocket", "22/35")}) +
         row(26, {c("Restoration", "13/19"), c("Running", "61/33"), c("Short Blade", "15/4")}) +
         row(26, {c("Spriggan", "20/10"), c("Stealth", "59/8"), c("Street", "29/26")}) +
         row(26, {c("Swim", "35/21"), c("Thaumaturgy", "63/18")});
}

// "Yes" and "No" centred in cells of 12 and 8; the last cell of a grid line has no fill.
const std::string kYes = "     Yes    ";
const std::string kNo = "     No     ";
const std::string kYesLast = "     Yes";
const std::string kNoLast = "     No";
const std::string kYes8 = "   Yes  ";
const std::string kNo8 = "   No   ";

// Expected grids and flag lists for the demo's advantages. Each Yes here has its weight in the
// dagger sum that ending() explains, so an advantage changed in the demo data changes both
// functions.
std::string advantageSection() {
  std::string text;
  // Resists fire and frost, immune to paralysis, low tolerance to shock, critical to poison.
  text += "\n" + spaces(12) + spaces(24) + "    Low     " + "  Critical  " + "\n";
  text += spaces(12) + "Resistances " + " Immunities " + " Tolerances " + " Weaknesses " + "\n";
  text += right("Paralysis", 12) + kNo + kYes + kNo + kNoLast + "\n";
  text += right("Magic", 12) + kNo + kNo + kNo + kNoLast + "\n";
  text += right("Poison", 12) + kNo + kNo + kNo + kYesLast + "\n";
  text += right("Fire", 12) + kYes + kNo + kNo + kNoLast + "\n";
  text += right("Frost", 12) + kYes + kNo + kNo + kNoLast + "\n";
  text += right("Shock", 12) + kNo + kNo + kYes + kNoLast + "\n";
  text += right("Disease", 12) + kNo + kNo + kNo + kNoLast + "\n";

  auto a = [](std::string_view label, std::string_view value) { return cell(28, label, value); };
  text += "\n" + heading("Other attributes", 45) + "\n";
  // Ten flags fill five rows, and the mana line follows alone.
  text += row(36, {a("Acute hearing", "Yes"), a("Athleticism", "Yes")});
  text += row(36, {a("Adrenaline rush", "No"), a("Damage from sunlight", "No")});
  text += row(36, {a("Damage in holy places", "No"), a("No mana regeneration", "No")});
  text += row(36, {a("No mana in darkness", "No"), a("Reduced mana in darkness", "No")});
  text += row(36, {a("No mana in light", "No"), a("Reduced mana in light", "No")});
  text += row(36, {a("Mana 1.75x", "Yes")});  // spell-point code 2

  text +=
      "\n" + spaces(20) + "   Light    " + "    Dark    " + "  General   " + "  In water  " + "\n";
  // No "In water" cell is printed for healing and absorption. Their last cell, the third, keeps
  // the spaces after the word, since the fill is left out in the fourth column alone.
  text += right("Rapid healing", 20) + kNo + kYes + kNo + "\n";
  text += right("Regen health", 20) + kNo + kNo + kNo + kYesLast + "\n";
  text += right("Spell absorption", 20) + kNo + kNo + kYes + "\n";

  text += "\n" + spaces(20) + " Undead " + " Daedra " + " Humans " + "Animals " + "\n";
  // The cells are 8 wide here, and the last one is written out because there is no constant for it
  // without its fill.
  text += right("Bonus to hit", 20) + kYes8 + kNo8 + kNo8 + "   No" + "\n";
  text += right("Dread of", 20) + kNo8 + kNo8 + kNo8 + "   Yes" + "\n";

  auto f = [](std::string_view label, std::string_view value) { return cell(20, label, value); };
  text += "\n";
  // Ten materials, three to a row. Orcish and daedric are the two forbidden ones and together take
  // 16384 off the dagger sum.
  text += row(26, {f("Forbid iron", "No"), f("Forbid steel", "No"), f("Forbid silver", "No")});
  text += row(26, {f("Forbid elven", "No"), f("Forbid dwarven", "No"), f("Forbid mithril", "No")});
  text +=
      row(26, {f("Forbid adamantium", "No"), f("Forbid ebony", "No"), f("Forbid orcish", "Yes")});
  text += row(26, {f("Forbid daedric", "Yes")});

  text += "\n" + spaces(9) + "Short blade " + " Long blade " + "Hand-to-hand" + "    Axe     " +
          "   Blunt    " + "  Missile   " + "\n";
  text += right("Expert at", 9) + kNo + kYes + kNo + kNo + kNo + kNoLast + "\n";
  text += right("Forbid", 9) + kNo + kNo + kNo + kNo + kNo + kNoLast + "\n";

  text += "\n";
  text += row(26, {f("Forbid leather armor", "No"), f("Forbid chain mail", "No"),
                   f("Forbid plate mail", "No")});
  text += row(26, {f("Forbid buckler", "No"), f("Forbid round shield", "No"),
                   f("Forbid kite shield", "No")});
  text += row(26, {f("Forbid tower shield", "Yes")});
  return text;
}

// The pairs must match those in skillBlock(). The level count in ending() takes all three
// primaries, the two higher majors (61 and 24, not 13) and the highest minor (53).
std::string classSkills() {
  auto c = [](std::string_view label, std::string_view value) { return cell(16, label, value); };
  return "\n" + heading("Primary skills", 45) +
         row(26, {c("Long Blade", "64/17"), c("Destruction", "58/6"), c("Alteration", "49/5")}) +
         "\n" + heading("Major skills", 44) +
         row(26, {c("Dodging", "24/20"), c("Running", "61/33"), c("Restoration", "13/19")}) + "\n" +
         heading("Minor skills", 44) +
         row(26, {c("Etiquette", "53/13"), c("Mysticism", "39/31"), c("Climb", "11/34")}) +
         row(26, {c("Swim", "35/21"), c("Medical", "16/0"), c("Jump", "5/39")}) + "\n";
}

// Base values, two to a row, then the 12 hit points per level, which add 4 x 3277 to the dagger in
// ending().
std::string startingStats() {
  auto c = [](std::string_view label, std::string_view value) { return cell(18, label, value); };
  return "\n" + heading("Starting stats", 40) +
         row(40, {c("Base strength", "50"), c("Base intelligence", "68")}) +
         row(40, {c("Base will", "58"), c("Base agility", "50")}) +
         row(40, {c("Base endurance", "45"), c("Base personality", "40")}) +
         row(40, {c("Base speed", "55"), c("Base luck", "50")}) +
         cell(38, "Hit points/level", "12") + "\n";
}

std::string affiliations() {
  // Newest membership first: the knightly order (type 9, rank 2), then the mages (type 10,
  // rank 4). Two lines: no empty line after them.
  return "\n" + heading("Affiliations", 39) + spaces(8) + right("Knights of the Ashen Gate", 27) +
         " (Gallant)\n" + spaces(8) + right("Conclave of Lanterns", 27) + " (Magician)\n";
}

// The opening bracket is right-aligned in 8 and the name in 17, which makes a cell of 8 + 2 + 17 =
// 27 characters.
std::string activeQuests() {
  return "\n" + heading("Active Quests", 40) +
         row(40, {right("(", 8) + "5)" + right("Q0502", 17),
                  right("(", 8) + "3)" + right("Q0301", 17)});
}

std::string bankBalances() {
  // A cell without a loan is 39 characters, so the next one follows at once; one with a loan
  // runs past the stop at 78 and is filled to the stop at 118.
  const std::string daggerfall = "   " + right("Daggerfall", 24) + ": " + right("12000", 10);
  // This account is listed with a balance of 0 and a loan. The loan adds 7 characters to the usual
  // 39 (3 + 24 + 2 + 10), so the row is 39 + 46 = 85 long, past the stop at 78.
  const std::string sentinel = "   " + right("Sentinel", 24) + ": " + right("0", 10) + " (1500)";
  const std::string wayrest = "   " + right("Wayrest", 24) + ": " + right("450", 10) + " (2000)";
  return "\n" + heading("Bank balances", 46) + fill(daggerfall + sentinel, 118) + "\n" +
         fill(wayrest, 78) + "\n" + "\n";
}

// The delta is the dagger in use less the calculated one: 75366 - 173672 = -98306. The -6 worked
// out below is under zero, hence the line about no more levels.
std::string ending() {
  // Advantage weights: resistances 2 x 0.25, immunity 0.5, low tolerance -0.25, critical
  // weakness -0.7 (3277); acute hearing, athleticism, 1.75x mana (36046); dark healing, water
  // regeneration, general absorption (62259); bonus to hit undead, dread of animals (6553);
  // no orcish, no daedric (-16384); long blade expertise (6554); no tower shield (-3277).
  // 65536 + 95028 = 160564, and 12 hit points per level add 4 x 3277: 173672.
  // Next level: primaries 64 + 58 + 49, majors 61 + 24, best minor 53: 309; level 7 gives
  // 90 + 212 - 309 + 1 = -6.
  return "   Owns a home (#2=3 #3=533)\n"
         "   Owns a large ship.\n"
         "   Difficulty dagger in use:     1.16 (75366)\n"
         "   Calculated difficulty dagger: 2.66 (173672, delta=-98306)\n"
         "   No more levels possible.\n"
         "-- Done.\n";
}

// Compares the whole output as one string, so the order of the blocks and the empty lines between
// them count too. The block functions bring those empty lines with them.
TEST(DemoSheetTest, BareSlotNumberPrintsTheWholeSheet) {
  fixture::TempDir temp;
  const std::filesystem::path root = temp.path() / "game";
  demo::writeGame(root);
  fixture::GameDirectory game(root);
  // Taken after the demo game is written and before the program runs, so a difference found later
  // comes from the run.
  const fixture::FileSnapshot before = fixture::snapshotFiles(temp.path());

  const fixture::SkryResult result = fixture::runSkry({"0"}, game.skry(), temp.path());

  // Builds the demo's tree again to learn where the record at index 1 begins, since the opening of
  // the sheet names that offset. Chunks are numbered from 1, so index 1 is chunk 2.
  const fixture::SaveTree tree = demo::saveTree();
  const std::string expected = sheetOpening(game, 2, static_cast<unsigned>(tree.recordOffset(1)),
                                            "        Isolde Marrowick, the High Elf Runeblade") +
                               attributeBlock() + reputationBlock() + skillBlock() +
                               advantageSection() + classSkills() + startingStats() +
                               affiliations() + activeQuests() + bankBalances() + ending();
  EXPECT_EQ(expected, result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0, result.status);
  // The sheet writes nothing and leaves no backup.
  EXPECT_EQ(before, fixture::snapshotFiles(temp.path()));

  // "-l" is the same report.
  const fixture::SkryResult listed = fixture::runSkry({"-l", "0"}, game.skry(), temp.path());
  EXPECT_EQ(expected, listed.out);
  EXPECT_EQ(0, listed.status);
}

}  // namespace
