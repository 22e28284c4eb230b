/*
 * Prints the advantage part of the sheet by pairing rows of SheetTable with bytes of the player
 * record. The two grid functions move a table row and a data byte along together and write
 * straight to the stream, while the flag lists hold one 16-bit value against consecutive rows and
 * go through the column printer. The row and byte constants have to agree with the table's order,
 * since the row supplies the label and mask. One difficulty sum is handed through all the blocks
 * and keeps growing.
 */
#include "sheet/AdvantageGrids.h"

#include <ostream>
#include <string>

#include "player/EntryPrinter.h"
#include "player/SheetTable.h"
#include "savetree/RecordView.h"
#include "sheet/GridHeadings.h"
#include "sheet/SheetLines.h"
#include "text/TextFormat.h"

namespace {

// First table rows and lengths of the blocks. A row inserted into SheetTable shifts all constants
// after it: the materials fill rows 109 to 118, and expertise starts right behind them at 119.
constexpr std::size_t kResistanceRow = kFirstAdvantageRow;
constexpr std::size_t kOtherAttributesRow = 72;
constexpr std::size_t kOtherAttributesCount = 10;
constexpr std::size_t kHealingRow = 88;
constexpr std::size_t kBonusRow = 101;
constexpr std::size_t kMaterialsRow = 109;
constexpr std::size_t kMaterialsCount = 10;
constexpr std::size_t kExpertiseRow = 119;
constexpr std::size_t kArmourRow = 131;
constexpr std::size_t kArmourCount = 7;

constexpr std::size_t kResistanceByte = 631;
constexpr std::size_t kAdvantageWordByte = 635;
constexpr std::size_t kHealingByte = 637;
constexpr std::size_t kBonusByte = 641;
constexpr std::size_t kMaterialsByte = 642;
constexpr std::size_t kExpertiseByte = 644;
constexpr std::size_t kWeaponsAndArmourByte = 645;

// A row past the end of the table does not count as a separator, so the grids do not step over it.
bool isSeparator(std::size_t row) {
  return row < kSheetRowCount && SheetTable[row].label.empty() && SheetTable[row].mask == 0;
}

std::string_view labelOf(std::size_t row) {
  return row < kSheetRowCount ? SheetTable[row].label : std::string_view();
}

void printCell(std::ostream& out, std::size_t row, const RecordView& player, std::size_t byte,
               int cellWidth, bool padAfter, std::int32_t& difficultySum) {
  // Past the table's end the cell is dropped whole, without blanks in its place.
  if (row >= kSheetRowCount) return;
  printEntryCell(SheetTable[row], out, player.u16At(byte), cellWidth, padAfter, difficultySum);
}

/// Labelled "Yes"/"No" lines of count consecutive rows on the 16-bit value at byte.
/// Their labels right-aligned in width.
void printFlagList(SheetLayout& context, int width, std::size_t firstRow, std::size_t count,
                   std::uint16_t value) {
  // SheetTable is indexed unchecked here, so firstRow + count must stay within kSheetRowCount.
  for (std::size_t row = firstRow; row < firstRow + count; ++row) {
    printEntryLine(SheetTable[row], context.columns.row(), value, width, context.difficultySum);
    context.columns.endCell();
  }
}

/// The one spell-point row that the advantage word's code selects, always "Yes". A code outside
/// 0 to 5 (a damaged record) names no row: its cell tells the code and counts nothing.
void printSpellPointCell(SheetLayout& context, int width, std::uint16_t advantageWord) {
  std::ostream& cell = context.columns.row();
  const int row = spellPointRow(advantageWord);
  // A negative row has to be caught before the cast below, which would turn it into a huge index.
  if (row < 0) {
    putRight(cell, "Mana (code " + std::to_string(spellPointCode(advantageWord)) + ")", width);
    cell << " Unknown\n";
  } else {
    printEntryLine(SheetTable[static_cast<std::size_t>(row)], cell,
                   spellPointTestValue(advantageWord), width, context.difficultySum);
  }
  context.columns.endCell();
}

template <std::size_t N>
void printHeader(std::ostream& out, const std::string_view (&headings)[N], std::size_t count,
                 int cellWidth, int indent) {
  printGridHeader(out, headings, N, count, cellWidth, indent);
}

void putHeadingRow(std::ostream& out, const std::string_view* headings, std::size_t count,
                   int cellWidth, int indent) {
  putSpaces(out, indent);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view heading = headings[i];
    const int room = cellWidth - static_cast<int>(heading.size());
    // "Low" in a cell of 12 leaves room 9: 4 blanks before it and 5 after. "Hand-to-hand" fills
    // all 12, so room is 0 and it takes the other branch.
    if (room >= 1 && !heading.empty()) {
      putSpaces(out, room / 2);
      out << heading;
      putSpaces(out, room - room / 2);
    } else {
      putLeft(out, heading, cellWidth);
    }
  }
  out << '\n';
}

}  // namespace

void printGridHeader(std::ostream& out, const std::string_view* headings, std::size_t headingCount,
                     std::size_t count, int cellWidth, int indent) {
  out << '\n';
  const std::size_t first = count < headingCount ? count : headingCount;
  putHeadingRow(out, headings, first, cellWidth, indent);
  if (headingCount > count) {
    // Eight resistance headings with count 4 make two rows of four. Headings beyond twice count
    // would not be printed.
    const std::size_t rest = headingCount - count;
    putHeadingRow(out, headings + count, rest < count ? rest : count, cellWidth, indent);
  }
}

void printColumnGrid(std::ostream& out, std::size_t firstRow, int rows, int columns, int cellWidth,
                     const RecordView& player, std::size_t firstByte, std::int32_t& difficultySum) {
  // Rounded up to whole bytes: 7 or 8 grid rows give a step of 1, 9 would give 2.
  const std::size_t step = static_cast<std::size_t>((rows + 7) / 8);
  for (int r = 0; r < rows; ++r) {
    putRight(out, labelOf(firstRow + static_cast<std::size_t>(r)), cellWidth);
    std::size_t byte = firstByte;
    std::size_t row = firstRow + static_cast<std::size_t>(r);
    for (int c = 0; c < columns; ++c) {
      if (isSeparator(row)) {
        ++byte;
        ++row;
      }
      printCell(out, row, player, byte, cellWidth, c + 1 < columns, difficultySum);
      // One column's length further down the table. With 7 rows and no separator met, grid row 2
      // shows firstRow + 2, + 9, + 16 and + 23.
      row += static_cast<std::size_t>(rows);
      byte += step;
    }
    out << '\n';
  }
}

void printRowGrid(std::ostream& out, std::size_t firstRow, int rows, int columns, int cellWidth,
                  int labelWidth, int rowStep, const RecordView& player, std::size_t firstByte,
                  std::int32_t& difficultySum) {
  std::size_t row = firstRow;
  std::size_t byte = firstByte;
  for (int r = 0; r < rows; ++r) {
    putRight(out, labelOf(row), labelWidth);
    for (int c = 0; c < columns; ++c) {
      printCell(out, row + static_cast<std::size_t>(c), player, byte, cellWidth, c + 1 < columns,
                difficultySum);
    }
    row += static_cast<std::size_t>(columns);
    byte += static_cast<std::size_t>(rowStep);
    // Tested after both have moved, so the extra byte comes on top of rowStep: with rowStep 1 the
    // data byte moves by 2 in all.
    if (isSeparator(row)) {
      ++byte;
      ++row;
    }
    out << '\n';
  }
}

void printAdvantages(SheetLayout& context, const RecordView& player, std::ostream& out) {
  std::int32_t& sum = context.difficultySum;
  ColumnPrinter& columns = context.columns;

  printHeader(out, kResistanceHeadings, 4, 12, 12);
  printColumnGrid(out, kResistanceRow, 7, 4, 12, player, kResistanceByte, sum);

  columns.setLayout(36, 2);
  out << '\n';
  writeHeadingLine(out, "Other attributes", 45);
  out << '\n';
  const std::uint16_t advantageWord = player.u16At(kAdvantageWordByte);
  // The ten flags and the spell-point cell make 11 cells in two columns, so endRow has to finish a
  // half-filled row before the next header goes to out.
  printFlagList(context, 28, kOtherAttributesRow, kOtherAttributesCount, advantageWord);
  printSpellPointCell(context, 28, advantageWord);
  columns.endRow();

  printHeader(out, kHealingHeadings, 4, 12, 20);
  printRowGrid(out, kHealingRow, 3, 4, 12, 20, 1, player, kHealingByte, sum);
  printHeader(out, kBonusHeadings, 4, 8, 20);
  // A rowStep of 0 keeps both grid rows on byte 641 as long as no separator comes between them.
  printRowGrid(out, kBonusRow, 2, 4, 8, 20, 0, player, kBonusByte, sum);

  out << '\n';
  columns.setLayout(26, 3);
  // Ten cells in rows of three leave one over, which endRow finishes.
  printFlagList(context, 20, kMaterialsRow, kMaterialsCount, player.u16At(kMaterialsByte));
  columns.endRow();

  printHeader(out, kExpertiseHeadings, 6, 12, 9);
  // The second grid row moves on to byte 645, where the 16-bit value of the armour list below also
  // begins.
  printRowGrid(out, kExpertiseRow, 2, 6, 12, 9, 1, player, kExpertiseByte, sum);

  out << '\n';
  columns.setLayout(26, 3);
  printFlagList(context, 20, kArmourRow, kArmourCount, player.u16At(kWeaponsAndArmourByte));
  columns.endRow();
}
