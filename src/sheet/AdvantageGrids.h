#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "sheet/SheetLayout.h"

namespace savetree {}  // namespace savetree

namespace savetree {
class RecordView;
}  // namespace savetree

namespace sheet {

/// The column headings of a grid: an empty line, then indent spaces and the first count
/// headings, each centred in cellWidth (the odd space goes after it); when the table holds
/// count more, a second row of them the same way. An empty heading, or one that does not fit
/// with a space to spare, is written left-aligned in the cell width.
void printGridHeader(std::ostream& out, const std::string_view* headings, std::size_t headingCount,
                     std::size_t count, int cellWidth, int indent);

/// A grid whose SheetTable rows run column by column from firstRow: row r shows rows r, r +
/// rows, r + 2 x rows ... on the data bytes firstByte, firstByte + step ..., step being one
/// byte per eight grid rows. Each row starts with its first entry's label right-aligned in the
/// cell width. Every "Yes" adds its weight to difficultySum.
void printColumnGrid(std::ostream& out, std::size_t firstRow, int rows, int columns, int cellWidth,
                     const savetree::RecordView& player, std::size_t firstByte,
                     std::int32_t& difficultySum);

/// A grid whose SheetTable rows run row by row from firstRow: each grid row shows columns
/// consecutive rows on one data byte, its label right-aligned in labelWidth; the data byte then
/// moves by rowStep, and one byte more past a separator row, which is passed over.
void printRowGrid(std::ostream& out, std::size_t firstRow, int rows, int columns, int cellWidth,
                  int labelWidth, int rowStep, const savetree::RecordView& player,
                  std::size_t firstByte, std::int32_t& difficultySum);

/// The advantages and disadvantages of the character sheet: the resistance grid, the other
/// attributes and the spell-point multiplier, the healing and bonus grids, the forbidden
/// materials, the expertise grid and the forbidden armour. Leaves no pending cell, the column
/// printer at width 26 and 3 columns.
void printAdvantages(SheetLayout& context, const savetree::RecordView& player, std::ostream& out);

/// The label of a SheetTable row in the sheet's words: for a cell of a grid, the label its grid
/// row starts with and its column's heading ("Fire, Resistances", "Rapid healing, Dark");
/// for any other row its own label.
std::string sheetRowLabel(std::size_t row);

}  // namespace sheet
