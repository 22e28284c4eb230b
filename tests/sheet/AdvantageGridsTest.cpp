/*
 * Checks the printed grids of the sheet, headers and cells, to the last space, and the sum that
 * the grids add to as they print. The grid tests set a few bytes in a zeroed player record and
 * print a grid from it. In a column grid each column has its own byte and the bits run down the
 * rows; in a row grid the bits run along the columns. The last test asks for the labels of single
 * sheet rows, which number the cells of the same grids.
 */
#include "sheet/AdvantageGrids.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "savetree/RecordView.h"
#include "sheet/GridHeadings.h"

using namespace savetree;
using namespace sheet;

namespace {

std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// N, the length of the array, goes along with count, the headings in a row: the resistance
// headings give two rows of 4 that way.
template <std::size_t N>
std::string header(const std::string_view (&headings)[N], std::size_t count, int width,
                   int indent) {
  std::ostringstream out;
  printGridHeader(out, headings, N, count, width, indent);
  return out.str();
}

std::string right(std::string_view text, int width) {
  return spaces(width - static_cast<int>(text.size())) + std::string(text);
}

// "Yes" and "No" centred in 12 and in 8, with and without the spaces after them.
const std::string kYes12 = "     Yes    ";
const std::string kNo12 = "     No     ";
// A cell in the grid's last column drops the spaces after its word. The odd space of a centred
// "Yes" goes before it (5 and 4 in 12), whereas a heading has it after.
const std::string kYes12Last = "     Yes";
const std::string kNo12Last = "     No";
const std::string kYes8 = "   Yes  ";
const std::string kNo8 = "   No   ";
const std::string kYes8Last = "   Yes";
const std::string kNo8Last = "   No";

std::vector<std::uint8_t> playerWith(std::initializer_list<std::pair<std::size_t, int>> bytes) {
  std::vector<std::uint8_t> record(705, 0);
  for (const auto& [offset, value] : bytes) record[offset] = static_cast<std::uint8_t>(value);
  return record;
}

}  // namespace

TEST(AdvantageGridsTest, ResistanceHeaderHasTwoRows) {
  // Empty headings fill their cells; "Low" has 4 spaces before and 5 after, "Critical" 2 and
  // 2; "Resistances" (11 of 12) none before and one after.
  EXPECT_EQ("\n" + spaces(12) + spaces(24) + "    Low     " + "  Critical  " + "\n" + spaces(12) +
                "Resistances " + " Immunities " + " Tolerances " + " Weaknesses " + "\n",
            header(kResistanceHeadings, 4, 12, 12));
}

TEST(AdvantageGridsTest, OneRowHeadersCentreEachHeading) {
  EXPECT_EQ(
      "\n" + spaces(20) + "   Light    " + "    Dark    " + "  General   " + "  In water  " + "\n",
      header(kHealingHeadings, 4, 12, 20));
  EXPECT_EQ("\n" + spaces(20) + " Undead " + " Daedra " + " Humans " + "Animals " + "\n",
            header(kBonusHeadings, 4, 8, 20));
  EXPECT_EQ("\n" + spaces(9) + "Short blade " + " Long blade " + "Hand-to-hand" + "    Axe     " +
                "   Blunt    " + "  Missile   " + "\n",
            header(kExpertiseHeadings, 6, 12, 9));
}

TEST(AdvantageGridsTest, HeadingThatFillsOrPassesTheCellIsWrittenWhole) {
  const std::string_view headings[] = {"abcd", "abcdefg", "ab"};
  EXPECT_EQ("\nabcdabcdefg ab \n", header(headings, 3, 4, 0));
}

TEST(AdvantageGridsTest, ColumnGridShowsOneByteAColumn) {
  // Paralysis resisted, magic immune, poison low, disease critical.
  const auto record = playerWith({{631, 0x01}, {632, 0x02}, {633, 0x04}, {634, 0x40}});
  std::ostringstream out;
  // Starts above zero to show that the grid adds to the sum it is given: the four set cells turn
  // 65536 into 52429.
  std::int32_t sum = 65536;
  // Seven rows and four columns, from byte 631 on: the row picks the bit, so Disease, the seventh,
  // is 0x40, and the column picks the byte, 634 for the critical weaknesses.
  printColumnGrid(out, 44, 7, 4, 12, RecordView(record), 631, sum);
  const std::string expected = right("Paralysis", 12) + kYes12 + kNo12 + kNo12 + kNo12Last +
                               "\n" +                                                             //
                               right("Magic", 12) + kNo12 + kYes12 + kNo12 + kNo12Last + "\n" +   //
                               right("Poison", 12) + kNo12 + kNo12 + kYes12 + kNo12Last + "\n" +  //
                               right("Fire", 12) + kNo12 + kNo12 + kNo12 + kNo12Last + "\n" +     //
                               right("Frost", 12) + kNo12 + kNo12 + kNo12 + kNo12Last + "\n" +    //
                               right("Shock", 12) + kNo12 + kNo12 + kNo12 + kNo12Last + "\n" +    //
                               right("Disease", 12) + kNo12 + kNo12 + kNo12 + kYes12Last + "\n";
  EXPECT_EQ(expected, out.str());
  EXPECT_EQ(65536 + 16384 + 32768 - 16384 - 45875, sum);
}

// Bytes 639 and 641 hold all ones, so a grid that read either of them for its last row would print
// Yes where No is expected.
TEST(AdvantageGridsTest, RowGridPassesOverSeparatorsAndTheirByte) {
  // Rapid healing light and general; regeneration everywhere; absorption in darkness. Byte
  // 639 lies between regeneration and absorption and is never shown.
  const auto record = playerWith({{637, 0x05}, {638, 0x0F}, {639, 0xFF}, {640, 0x02}, {641, 0xFF}});
  std::ostringstream out;
  std::int32_t sum = 0;
  printRowGrid(out, 88, 3, 4, 12, 20, 1, RecordView(record), 637, sum);
  // The first row has just three cells, as sheet row 91 is a separator. Its third cell keeps the
  // spaces after the word because it is not in the fourth column; the last row ends the same way.
  const std::string expected = right("Rapid healing", 20) + kYes12 + kNo12 + kYes12 + "\n" +  //
                               right("Regen health", 20) + kYes12 + kYes12 + kYes12 + kYes12Last +
                               "\n" +  //
                               right("Spell absorption", 20) + kNo12 + kYes12 + kNo12 + "\n";
  EXPECT_EQ(expected, out.str());
  EXPECT_EQ(3277 + 13108 + 19661 + 32768 + 45875 + 6554 + 39322, sum);
}

TEST(AdvantageGridsTest, RowGridWithStepZeroReadsOneByte) {
  const auto record = playerWith({{641, 0x96}});  // daedra and humans; dread of undead, animals
  std::ostringstream out;
  std::int32_t sum = 0;
  // With step 0 the second row stays on byte 641 and goes on with its upper four bits: 0x96 has
  // bits 1 and 2 for the first row, 4 and 7 for the second.
  printRowGrid(out, 101, 2, 4, 8, 20, 0, RecordView(record), 641, sum);
  const std::string expected = right("Bonus to hit", 20) + kNo8 + kYes8 + kYes8 + kNo8Last +
                               "\n" +  //
                               right("Dread of", 20) + kYes8 + kNo8 + kNo8 + kYes8Last + "\n";
  EXPECT_EQ(expected, out.str());
  EXPECT_EQ(9830 + 19661 - 13108 - 13108, sum);
}

TEST(AdvantageGridsTest, ExpertiseGridReadsTwoBytes) {
  const auto record = playerWith({{644, 0x21}, {645, 0x46}});  // 0x40 is leather armour
  std::ostringstream out;
  std::int32_t sum = 0;
  // 0x21 is bits 0 and 5, short blade and missile; 0x46 is bits 1, 2 and 6, and bit 6 lies beyond
  // the six columns, so it is not shown.
  printRowGrid(out, 119, 2, 6, 12, 9, 1, RecordView(record), 644, sum);
  const std::string expected =
      right("Expert at", 9) + kYes12 + kNo12 + kNo12 + kNo12 + kNo12 + kYes12Last + "\n" +  //
      right("Forbid", 9) + kNo12 + kYes12 + kYes12 + kNo12 + kNo12 + kNo12Last + "\n";
  EXPECT_EQ(expected, out.str());
  EXPECT_EQ(6554 + 6554 - 6554 - 6554, sum);
}

TEST(AdvantageGridsTest, GridsNeverLeaveTheTable) {
  // A grid that would run past the last sheet row prints the cells it has.
  const auto record = playerWith({});
  std::ostringstream out;
  std::int32_t sum = 0;
  printRowGrid(out, 194, 2, 4, 8, 4, 1, RecordView(record), 700, sum);
  // Offset 9999 is far past the 705 bytes, where a RecordView reads zeros, so no cell is set and
  // the sum stays 0.
  printColumnGrid(out, 190, 2, 6, 4, RecordView(record), 9999, sum);
  EXPECT_EQ(0, sum);
}

// A grid cell is named by the label its grid row starts with and its column's heading, both
// heading rows of it; any other row by its own label.
TEST(SheetRowLabelTest, NamesGridCellsByRowAndColumn) {
  // Rows of the resistance grid count down its columns: 63 - 44 = 19 is two columns of 7 and then
  // the sixth label, Shock. The other grids count along their rows: 95 - 88 = 7 is the fourth cell
  // of the second row.
  const std::pair<std::size_t, const char*> cases[] = {
      {44, "Paralysis, Resistances"},
      {51, "Paralysis, Immunities"},
      {63, "Shock, Low Tolerances"},
      {71, "Disease, Critical Weaknesses"},
      {88, "Rapid healing, Light"},
      {90, "Rapid healing, General"},
      {92, "Regen health, Light"},
      {95, "Regen health, In water"},
      {99, "Spell absorption, General"},
      {101, "Bonus to hit, Undead"},
      {104, "Bonus to hit, Animals"},
      {105, "Dread of, Undead"},
      {108, "Dread of, Animals"},
      {119, "Expert at, Short blade"},
      {124, "Expert at, Missile"},
      {125, "Forbid, Short blade"},
      {130, "Forbid, Missile"},
      {2, "Strength"},
      {72, "Acute hearing"},
      {84, "Mana 1.75x"},
      {109, "Forbid iron"},
      {131, "Forbid leather armor"},
      {171, "Daedric"},
      {91, ""},  // the separator between the healing grid's rows
  };
  for (const auto& [row, label] : cases) EXPECT_EQ(sheetRowLabel(row), label) << "row " << row;
}
