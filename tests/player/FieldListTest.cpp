/*
 * Captures the modifiable-field list as text and checks its layout to the character, then checks
 * that the usage text carries the same list. The first test compares rows with FieldTable by
 * position, so the printed order has to be the table's order. The second prints the list again
 * into its own stream and uses that as the expected text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "player/FieldList.h"
#include "player/FieldTable.h"
#include "support/TestText.h"
#include "text/ColumnPrinter.h"

using namespace text;
using namespace player;
using namespace cli;

namespace {

using fixture::linesOf;

TEST(FieldListTest, FiftySevenRowsOfThreeKeys) {
  std::ostringstream out;
  ColumnPrinter columns(out);
  printFieldList(columns);
  const std::vector<std::string> lines = linesOf(out.str());
  ASSERT_EQ(lines.size(), 57u);
  // Stops before row 56, which holds only two keys and is checked on its own below: 3 * 56 + 2 =
  // 170 keys.
  for (std::size_t row = 0; row < 56; ++row) {
    const std::string& line = lines[row];
    ASSERT_EQ(line.size(), 76u) << row;
    // The first column is 24 wide, two less than the column width of 26; the others end at 50 and
    // 76.
    const std::size_t starts[] = {0, 24, 50};
    for (std::size_t column = 0; column < 3; ++column) {
      const std::string_view key = FieldTable[3 * row + column].key;
      EXPECT_EQ(line.substr(starts[column], key.size()), key) << row;
      const std::size_t end = starts[column] + key.size();
      const std::size_t next = column < 2 ? starts[column + 1] : 76;
      EXPECT_EQ(line.substr(end, next - end), std::string(next - end, ' ')) << row;
    }
  }
  EXPECT_EQ(lines[0], "alteration" + std::string(14, ' ') + "archery" + std::string(19, ' ') +
                          "axe" + std::string(23, ' '));
  EXPECT_EQ(lines[56], "forbidKite" + std::string(14, ' ') + "forbidTower" + std::string(15, ' '));
  EXPECT_EQ(columns.columnWidth(), 26);
  EXPECT_EQ(columns.columnsPerRow(), 3);
}

TEST(FieldListTest, UsageTextEndsWithTheListAndItsClosingLines) {
  std::ostringstream out;
  const platform::Outcome usage = printUsage(out);
  EXPECT_TRUE(usage.ended());
  EXPECT_EQ(usage.status(), platform::ExitStatus::Refused);
  const std::string text = out.str();
  const std::string heading =
      "       -X to diagnose each chunk records\n\nModifiable player fields:\n";
  const std::size_t at = text.find(heading);
  ASSERT_NE(at, std::string::npos);
  std::ostringstream list;
  ColumnPrinter columns(list);
  printFieldList(columns);
  // Compares through to the end of the text, so output after the closing lines fails too.
  EXPECT_EQ(text.substr(at + heading.size()),
            list.str() +
                "\n"
                "Numeric values can be given absolutely (100, e.g. change to 100)\n"
                "or relatively (+10, e.g. increase by 10, or -10, e.g. decrease by 10).\n"
                "Values overflowing the width of a storage field are silently truncated.\n"
                "Bitmapped fileds are changed by Yes, No or 1, 0 as values.\n");
}

}  // namespace
