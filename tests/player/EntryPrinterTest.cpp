/*
 * Pins the text and the running sum that the sheet printer produces, and the decoding of the
 * spell-point word. The printing tests pick rows of SheetTable by index, pass a raw field value
 * and compare the stream's text exactly, padding and newline included. The sum goes in by
 * reference and grows when a flag row reads Yes, so both results are checked for each case. The
 * last test ties a word's code to a table row and then asks readsYes about that row.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "player/EntryPrinter.h"

using namespace player;

namespace {

std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// Indexes into SheetTable, so a row inserted or removed ahead of them makes the cases below print
// another entry.
constexpr std::size_t kGenderRow = 18;
constexpr std::size_t kGoldRow = 31;
constexpr std::size_t kAcuteHearingRow = 72;
constexpr std::size_t kMana15Row = 85;

TEST(EntryPrinterTest, LabelledLines) {
  struct Case {
    std::size_t row;
    std::uint16_t value;
    int labelWidth;
    std::string expected;
    std::int32_t added;
  };
  const Case cases[] = {
      {kGenderRow, 0x01, 32, spaces(26) + "Gender Female\n", 0},
      {kGenderRow, 0x00, 32, spaces(26) + "Gender Male\n", 0},
      {kGenderRow, 0x02, 32, spaces(26) + "Gender Male\n", 0},
      {kGoldRow, 0x1A2B, 32, spaces(28) + "Gold 2b\n", 0},
      {kGoldRow, 0x0005, 6, "  Gold 05\n", 0},
      {kAcuteHearingRow, 0x0001, 20, spaces(7) + "Acute hearing Yes\n", 3277},
      {kAcuteHearingRow, 0x0002, 20, spaces(7) + "Acute hearing No\n", 0},
      // Both bits of 0x0C00 must be set.
      {kMana15Row, 0x0C00, 28, spaces(19) + "Mana 1.5x Yes\n", 13108},
      {kMana15Row, 0x0400, 28, spaces(19) + "Mana 1.5x No\n", 0},
      {kMana15Row, 0x0800, 28, spaces(19) + "Mana 1.5x No\n", 0},
      // A label longer than the width is written whole.
      {kAcuteHearingRow, 0x0001, 4, "Acute hearing Yes\n", 3277},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    // Starts above zero so that a printer that assigns the sum, instead of adding to it, fails the
    // check.
    std::int32_t sum = 65536;
    printEntryLine(SheetTable[c.row], out, c.value, c.labelWidth, sum);
    EXPECT_EQ(out.str(), c.expected) << c.row << " " << c.value;
    EXPECT_EQ(sum, 65536 + c.added) << c.row << " " << c.value;
  }
}

// The spaces left over are split in two and an odd one goes in front: width 12 less the 3 letters
// of Yes leaves 9, written as 5 before and 4 after. Without padAfter only the leading part is
// written.
TEST(EntryPrinterTest, GridCellsAreCentred) {
  struct Case {
    std::size_t row;
    std::uint16_t value;
    int width;
    bool padAfter;
    std::string expected;
  };
  const Case cases[] = {
      {kAcuteHearingRow, 1, 7, true, "  Yes  "},
      {kAcuteHearingRow, 0, 7, true, "   No  "},
      {kAcuteHearingRow, 1, 7, false, "  Yes"},
      {kAcuteHearingRow, 0, 7, false, "   No"},
      {kAcuteHearingRow, 1, 12, true, spaces(5) + "Yes" + spaces(4)},
      {kAcuteHearingRow, 0, 12, true, spaces(5) + "No" + spaces(5)},
      {kAcuteHearingRow, 1, 8, true, spaces(3) + "Yes" + spaces(2)},
      {kAcuteHearingRow, 0, 8, true, spaces(3) + "No" + spaces(3)},
      // Narrower than the text: no spaces at all.
      {kAcuteHearingRow, 1, 2, true, "Yes"},
      // A row without mask writes nothing.
      {kGoldRow, 0xFFFF, 12, true, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::int32_t sum = 0;
    printEntryCell(SheetTable[c.row], out, c.value, c.width, c.padAfter, sum);
    EXPECT_EQ(out.str(), c.expected) << c.width << " " << c.value;
    const bool yes = c.expected.find("Yes") != std::string::npos;
    EXPECT_EQ(sum, yes ? 3277 : 0);
  }
}

TEST(EntryPrinterTest, SpellPointCodeSelectsOneRow) {
  struct Case {
    std::uint16_t word;
    int code;
    int row;
  };
  const Case cases[] = {
      {0x0000, 0, 82}, {0x0400, 1, 83},   {0x0800, 2, 84},  {0x0C00, 3, 85},  {0x1000, 4, 86},
      {0x1400, 5, 87}, {0x1401, 5, 87},   {0x03FF, 0, 82},  {0x1800, 6, -1},  {0x1C00, 7, -1},
      {0x2000, 8, -1}, {0x8000, -32, -1}, {0xFC00, -1, -1}, {0xFFFF, -1, -1},
  };
  // The code is the word's top six bits taken as a signed number: 0x1401 gives 5 and 0x8000 gives
  // -32. Codes 0 to 5 select row 82 + code; the other codes here give -1, which must not index the
  // table.
  for (const Case& c : cases) {
    EXPECT_EQ(spellPointCode(c.word), c.code) << c.word;
    EXPECT_EQ(spellPointRow(c.word), c.row) << c.word;
    if (c.row >= 0) {
      // The selected row always reads "Yes".
      EXPECT_TRUE(
          readsYes(SheetTable[static_cast<std::size_t>(c.row)], spellPointTestValue(c.word)))
          << c.word;
    }
  }
}

}  // namespace
