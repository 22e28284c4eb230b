#pragma once
#include <ostream>
#include <sstream>
#include <string>

namespace text {

/// Gathers cells into a row of fixed-width columns and writes the row when it is full.
/// Callers write a cell's text into row(), end it with a line break and call endCell().
class ColumnPrinter {
 public:
  /// A row that cannot grow throws the allocation failure on, not to lose text unsaid.
  explicit ColumnPrinter(std::ostream& output) : output_(output) {
    row_.exceptions(std::ios::badbit);
  }

  /// The row buffer's text stream.
  std::ostream& row() { return row_; }
  /// Ends the cell whose text and line break were just written: the line break becomes the
  /// start of the fill up to the next column stop (the stops lie 2 before each multiple of the
  /// column width), and the row is written after its last column.
  void endCell();
  /// Writes the row (up to its first zero byte, however long it is) and a line break, flushes
  /// the output and starts the next row at its first column.
  void endRow();

  void setLayout(int columnWidth, int columnsPerRow) {
    columnWidth_ = columnWidth;
    columnsPerRow_ = columnsPerRow;
  }
  int columnWidth() const { return columnWidth_; }
  int columnsPerRow() const { return columnsPerRow_; }

 private:
  std::ostream& output_;
  std::ostringstream row_;
  int columnWidth_ = 40;
  int columnsPerRow_ = 2;
  int currentColumn_ = 1;
};

}  // namespace text
