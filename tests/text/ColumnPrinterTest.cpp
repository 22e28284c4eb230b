#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "text/ColumnPrinter.h"

using namespace text;

namespace {

// Each cell is written with its line break and ended with endCell; a final endRow flushes
// what is left.
std::string layOut(int width, int columns, const std::vector<std::string>& cells,
                   bool finalEndRow = true) {
  std::ostringstream out;
  ColumnPrinter printer(out);
  printer.setLayout(width, columns);
  for (const std::string& cell : cells) {
    printer.row() << cell << '\n';
    printer.endCell();
  }
  if (finalEndRow) printer.endRow();
  return out.str();
}

std::string run(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

struct LayoutCase {
  const char* name;
  int width;
  int columns;
  std::vector<std::string> cells;
  bool finalEndRow;
  std::string expected;
};

TEST(ColumnPrinterTest, CellsStartWhereTheRowArithmeticPutsThem) {
  const LayoutCase cases[] = {
      // Texts of 2 or more characters start at 0, width - 2, 2 x width - 2.
      {"two short cells at width 40",
       40,
       2,
       {"ab", "cd"},
       false,
       "ab" + run(' ', 36) + "cd" + run(' ', 38) + "\n"},
      {"three keys at width 26",
       26,
       3,
       {"alteration", "archery", "axe"},
       false,
       "alteration" + run(' ', 14) + "archery" + run(' ', 19) + "axe" + run(' ', 23) + "\n"},
      // 23 characters: one space, the second cell at 24.
      {"23 characters",
       26,
       3,
       {run('a', 23), "bb"},
       true,
       run('a', 23) + " bb" + run(' ', 24) + "\n"},
      // 24 and 25 characters: no space; the second cell starts where the line break was.
      {"24 characters",
       26,
       3,
       {run('a', 24), "bb"},
       true,
       run('a', 24) + "bb" + run(' ', 24) + "\n"},
      {"25 characters",
       26,
       3,
       {run('a', 25), "bb", "cc"},
       false,
       run('a', 25) + "bb" + run(' ', 23) + "cc" + run(' ', 24) + "\n"},
      // A one-character second cell ends at 25, so the third starts at 25.
      {"one-character cells",
       26,
       3,
       {"x", "y", "z"},
       false,
       "x" + run(' ', 23) + "y" + "z" + run(' ', 24) + "\n"},
      // Two 39-character cells at width 40 make one row of 78, the second right after.
      {"bank cells",
       40,
       2,
       {run('a', 39), run('b', 39)},
       false,
       run('a', 39) + run('b', 39) + "\n"},
      {"partial row", 40, 2, {"abc"}, true, "abc" + run(' ', 35) + "\n"},
      {"nothing pending", 40, 2, {}, true, "\n"},
      {"two rows",
       40,
       2,
       {"a1", "a2", "b1"},
       true,
       "a1" + run(' ', 36) + "a2" + run(' ', 38) + "\n" + "b1" + run(' ', 36) + "\n"},
      // Far longer than 1024 characters: written whole.
      {"long row",
       40,
       2,
       {run('a', 600), run('b', 600)},
       false,
       run('a', 600) + run(' ', 38) + run('b', 600) + "\n"},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(layOut(c.width, c.columns, c.cells, c.finalEndRow), c.expected) << c.name;
  }
}

TEST(ColumnPrinterTest, AShorterRowShowsNothingOfTheLongerRowBefore) {
  std::ostringstream out;
  ColumnPrinter printer(out);
  printer.row() << run('x', 70) << '\n';
  printer.endCell();
  printer.endRow();
  printer.row() << "ab\n";
  printer.endCell();
  printer.endRow();
  EXPECT_EQ(out.str(), run('x', 70) + run(' ', 8) + "\n" + "ab" + run(' ', 36) + "\n");
}

TEST(ColumnPrinterTest, ACellWithoutTextStaysInsideTheRow) {
  std::ostringstream out;
  ColumnPrinter printer(out);
  printer.setLayout(26, 3);
  printer.endCell();
  printer.row() << "ab\n";
  printer.endCell();
  printer.endRow();
  EXPECT_EQ(out.str(), run(' ', 24) + "ab" + run(' ', 24) + "\n");
}

TEST(ColumnPrinterTest, KeepsItsLayoutAfterARow) {
  std::ostringstream out;
  ColumnPrinter printer(out);
  EXPECT_EQ(printer.columnWidth(), 40);
  EXPECT_EQ(printer.columnsPerRow(), 2);
  printer.setLayout(36, 2);
  printer.endRow();
  EXPECT_EQ(printer.columnWidth(), 36);
  EXPECT_EQ(printer.columnsPerRow(), 2);
}

}  // namespace
