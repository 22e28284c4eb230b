/*
 * Prints the advantage part of the character sheet from bits in the player record, and names
 * single SheetTable rows in the words of that sheet. A grid is a walk in which the table row and
 * the data byte advance together; separator rows in the table shift both. Grids are written
 * straight to the output, while flag lists go through the column printer, so a row of cells must
 * be ended before the next grid starts. The cells all count into one difficulty sum. The find
 * functions repeat the walks of the print functions and must change with them, or sheetRowLabel
 * would name the wrong cell.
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

using namespace text;
using namespace savetree;
using namespace player;

namespace sheet {

namespace {

// These are positions in SheetTable, so inserting a table row shifts all the later ones. The
// ranges follow each other: the bonus grid's 2 x 4 cells from row 101 reach row 108, and the
// materials start at 109.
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

/// The four grids: their first SheetTable row, rows and columns.
struct GridShape {
  std::size_t firstRow;
  int rows;
  int columns;
};
// The same shapes serve printing and sheetRowLabel, so both agree on where a grid ends.
constexpr GridShape kResistanceGrid{kResistanceRow, 7, 4};
constexpr GridShape kHealingGrid{kHealingRow, 3, 4};
constexpr GridShape kBonusGrid{kBonusRow, 2, 4};
constexpr GridShape kExpertiseGrid{kExpertiseRow, 2, 6};

// Byte offsets in the player record. Values are read as 16 bits, so neighbours can share a byte:
// the first expertise row reads bytes 644 and 645, and the armour flags read 645 and 646.
constexpr std::size_t kResistanceByte = 631;
constexpr std::size_t kAdvantageWordByte = 635;
constexpr std::size_t kHealingByte = 637;
constexpr std::size_t kBonusByte = 641;
constexpr std::size_t kMaterialsByte = 642;
constexpr std::size_t kExpertiseByte = 644;
constexpr std::size_t kWeaponsAndArmourByte = 645;

// Both conditions are needed: an entry without a label but with a mask is still a cell, as a grid
// shows only the label of each row's first entry. A row past the table is no separator, so the
// walks do not shift there and printCell writes nothing.
bool isSeparator(std::size_t row) {
  return row < kSheetRowCount && SheetTable[row].label.empty() && SheetTable[row].mask == 0;
}

std::string_view labelOf(std::size_t row) {
  return row < kSheetRowCount ? SheetTable[row].label : std::string_view();
}

void printCell(std::ostream& out, std::size_t row, const RecordView& player, std::size_t byte,
               int cellWidth, bool padAfter, std::int32_t& difficultySum) {
  if (row >= kSheetRowCount) return;
  printEntryCell(SheetTable[row], out, player.u16At(byte), cellWidth, padAfter, difficultySum);
}

/// Labelled "Yes"/"No" lines of count consecutive rows on the 16-bit value at byte.
/// Their labels right-aligned in width.
void printFlagList(SheetLayout& context, int width, std::size_t firstRow, std::size_t count,
                   std::uint16_t value) {
  // Every row tests the same value, and each makes one cell whether its flag is set or not, so
  // count alone decides how full the last row of columns is.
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
  // The sign is tested before the cast to size_t, which would turn a negative row into a huge
  // index.
  if (row < 0) {
    // Code 6, for example, gives "Mana (code 6) Unknown". The cell is still ended below, so the
    // layout stays the same for a damaged record.
    putRight(cell, "Mana (code " + std::to_string(spellPointCode(advantageWord)) + ")", width);
    cell << " Unknown\n";
  } else {
    printEntryLine(SheetTable[static_cast<std::size_t>(row)], cell,
                   spellPointTestValue(advantageWord), width, context.difficultySum);
  }
  context.columns.endCell();
}

// N comes from the array itself, so the heading count follows the table when headings are added.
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
    // Signed, so that a heading wider than the cell gives a negative room and goes to the
    // left-aligned branch instead of wrapping. A 5-letter heading in 12 leaves 7: 3 spaces before
    // it and 4 after.
    const int room = cellWidth - static_cast<int>(heading.size());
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
    const std::size_t rest = headingCount - count;
    // The second row is capped at count too, so headings past 2 x count are not shown. With 4
    // columns and 6 headings, the first row takes 0 to 3 and the second takes 4 and 5.
    putHeadingRow(out, headings + count, rest < count ? rest : count, cellWidth, indent);
  }
}

void printColumnGrid(std::ostream& out, std::size_t firstRow, int rows, int columns, int cellWidth,
                     const RecordView& player, std::size_t firstByte, std::int32_t& difficultySum) {
  // Rounds up to whole bytes per column: 7 rows give 14 / 8 = 1, and 9 rows would give 2.
  const std::size_t step = static_cast<std::size_t>((rows + 7) / 8);
  for (int r = 0; r < rows; ++r) {
    putRight(out, labelOf(firstRow + static_cast<std::size_t>(r)), cellWidth);
    std::size_t byte = firstByte;
    std::size_t row = firstRow + static_cast<std::size_t>(r);
    for (int c = 0; c < columns; ++c) {
      // Checked before the cell is printed, so that a separator moves this cell and the rest of
      // its grid row, in the table and in the data alike.
      if (isSeparator(row)) {
        ++byte;
        ++row;
      }
      printCell(out, row, player, byte, cellWidth, c + 1 < columns, difficultySum);
      // One column to the right is a whole column of table rows further on. Without separators,
      // row 2 of the resistance grid shows in column 1 the table row firstRow + 2 + 7, on byte 631
      // + 1.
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
    // The byte moves once per grid row, not per cell. Without a separator, the healing grid shows
    // rows 88 to 91 on byte 637 and rows 92 to 95 on byte 638.
    row += static_cast<std::size_t>(columns);
    byte += static_cast<std::size_t>(rowStep);
    // Skipped before the next label is read, as that label must come from the first real entry of
    // the grid row.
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

  printHeader(out, kResistanceHeadings, kResistanceGrid.columns, 12, 12);
  printColumnGrid(out, kResistanceGrid.firstRow, kResistanceGrid.rows, kResistanceGrid.columns, 12,
                  player, kResistanceByte, sum);

  columns.setLayout(36, 2);
  out << '\n';
  writeHeadingLine(out, "Other attributes", 45);
  out << '\n';
  const std::uint16_t advantageWord = player.u16At(kAdvantageWordByte);
  printFlagList(context, 28, kOtherAttributesRow, kOtherAttributesCount, advantageWord);
  // Shares the advantage word with the ten flags above and takes the cell after them.
  printSpellPointCell(context, 28, advantageWord);
  // Eleven cells in two columns leave the last row half full; it has to be out before the healing
  // grid writes to the stream directly.
  columns.endRow();

  printHeader(out, kHealingHeadings, kHealingGrid.columns, 12, 20);
  printRowGrid(out, kHealingGrid.firstRow, kHealingGrid.rows, kHealingGrid.columns, 12, 20, 1,
               player, kHealingByte, sum);
  printHeader(out, kBonusHeadings, kBonusGrid.columns, 8, 20);
  // A rowStep of 0 keeps both grid rows on the value at byte 641; their table entries tell the
  // cells apart.
  printRowGrid(out, kBonusGrid.firstRow, kBonusGrid.rows, kBonusGrid.columns, 8, 20, 0, player,
               kBonusByte, sum);

  out << '\n';
  columns.setLayout(26, 3);
  printFlagList(context, 20, kMaterialsRow, kMaterialsCount, player.u16At(kMaterialsByte));
  // Ten flags in three columns leave one cell over, which must be written before the next heading.
  columns.endRow();

  printHeader(out, kExpertiseHeadings, kExpertiseGrid.columns, 12, 9);
  printRowGrid(out, kExpertiseGrid.firstRow, kExpertiseGrid.rows, kExpertiseGrid.columns, 12, 9, 1,
               player, kExpertiseByte, sum);

  out << '\n';
  columns.setLayout(26, 3);
  printFlagList(context, 20, kArmourRow, kArmourCount, player.u16At(kWeaponsAndArmourByte));
  // Seven flags leave one cell over again; ending the row here lets the caller write to out at
  // once.
  columns.endRow();
}

namespace {

/// A column's heading, both heading rows of it joined ("Low Tolerances").
std::string columnHeading(const std::string_view* headings, std::size_t headingCount,
                          std::size_t columns, std::size_t column) {
  // headings must hold at least one entry per column, as this first access is not checked. With 4
  // columns, column 1 joins headings 1 and 5, if there is a heading 5.
  std::string heading(headings[column]);
  if (column + columns < headingCount) {
    if (!heading.empty()) heading += ' ';
    heading += headings[column + columns];
  }
  return heading;
}

/// The grid row label and column of wanted, stepping through the grid as printColumnGrid does.
bool findInColumnGrid(std::size_t wanted, const GridShape& grid, std::string_view& label,
                      std::size_t& column) {
  for (int r = 0; r < grid.rows; ++r) {
    // label and column are set just when the row is found, so the caller may use them only after
    // true.
    std::size_t row = grid.firstRow + static_cast<std::size_t>(r);
    for (int c = 0; c < grid.columns; ++c) {
      if (isSeparator(row)) ++row;
      if (row == wanted) {
        label = labelOf(grid.firstRow + static_cast<std::size_t>(r));
        column = static_cast<std::size_t>(c);
        return true;
      }
      row += static_cast<std::size_t>(grid.rows);
    }
  }
  return false;
}

/// The same for a grid printed as printRowGrid does.
bool findInRowGrid(std::size_t wanted, const GridShape& grid, std::string_view& label,
                   std::size_t& column) {
  // A separator has no cell, so it falls through to its own, empty label.
  if (isSeparator(wanted)) return false;
  std::size_t row = grid.firstRow;
  for (int r = 0; r < grid.rows; ++r) {
    // Row 90 in the healing grid lies in 88 to 91, which gives the label of row 88 and column 2.
    if (wanted >= row && wanted < row + static_cast<std::size_t>(grid.columns)) {
      label = labelOf(row);
      column = wanted - row;
      return true;
    }
    row += static_cast<std::size_t>(grid.columns);
    if (isSeparator(row)) ++row;
  }
  return false;
}

template <std::size_t N>
std::string cellLabel(std::string_view label, const std::string_view (&headings)[N],
                      const GridShape& grid, std::size_t column) {
  return std::string(label) + ", " +
         columnHeading(headings, N, static_cast<std::size_t>(grid.columns), column);
}

}  // namespace

std::string sheetRowLabel(std::size_t row) {
  std::string_view label;
  std::size_t column = 0;
  // Each grid is asked in turn, and the first that holds the row supplies its own headings.
  if (findInColumnGrid(row, kResistanceGrid, label, column)) {
    return cellLabel(label, kResistanceHeadings, kResistanceGrid, column);
  }
  if (findInRowGrid(row, kHealingGrid, label, column)) {
    return cellLabel(label, kHealingHeadings, kHealingGrid, column);
  }
  if (findInRowGrid(row, kBonusGrid, label, column)) {
    return cellLabel(label, kBonusHeadings, kBonusGrid, column);
  }
  if (findInRowGrid(row, kExpertiseGrid, label, column)) {
    return cellLabel(label, kExpertiseHeadings, kExpertiseGrid, column);
  }
  // Flag and spell-point rows end here, as do rows past the table, which give an empty string.
  return std::string(labelOf(row));
}

}  // namespace sheet
