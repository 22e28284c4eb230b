#pragma once
#include <ostream>
#include <sstream>
#include <string>

/// Gathers cells into a row of fixed-width columns and writes the row when it is full.
/// Callers write a cell's text into row(), end it with a line break and call endCell().
class ColumnPrinter {
 public:
  explicit ColumnPrinter(std::ostream& output) : output_(output) {}

  /// The row buffer's text stream.
  std::ostream& row() { return row_; }
  void endCell();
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
