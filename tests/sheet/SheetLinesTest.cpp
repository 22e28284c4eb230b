/*
 * Checks the sheet's labelled lines by writing them to a string stream: a label right-aligned in a
 * given width, a space, the value and a line break. Skill lines take their values from a raw
 * player record.
 */
#include "sheet/SheetLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "savetree/RecordView.h"

using namespace savetree;
using namespace sheet;

TEST(SheetLinesTest, LabelRightAlignedThenTheValue) {
  std::ostringstream out;
  writePairLine("Strength", out, 12, 58, 65535);
  writeNumberLine("Nobility", out, 10, -3);
  // A subtraction, because 2147483648 does not fit a 32-bit int.
  writeLongLine("Gold", out, 6, -2147483647 - 1);
  EXPECT_EQ("    Strength 58/65535\n  Nobility -3\n  Gold -2147483648\n", out.str());
}

TEST(SheetLinesTest, LongerLabelIsWrittenWhole) {
  std::ostringstream out;
  writeNumberLine("Hit points/level", out, 4, 12);
  EXPECT_EQ("Hit points/level 12\n", out.str());
}

TEST(SheetLinesTest, SkillLineShowsBothWordsOfTheEntry) {
  std::vector<std::uint8_t> record(705, 0);
  // Entries are 6 bytes each, so this one starts at 432.
  const std::size_t entry = 228 + 6 * 34;  // the last skill
  record[entry] = 0x2C;
  record[entry + 1] = 0x01;  // 300
  record[entry + 2] = 0xFF;
  record[entry + 3] = 0xFF;  // 65535, unsigned
  record[entry + 4] = 9;     // the third word is not shown
  std::ostringstream out;
  writeSkillLine("Critical Hit", out, 14, RecordView(record), 34);
  EXPECT_EQ("  Critical Hit 300/65535\n", out.str());
}

TEST(SheetLinesTest, SkillWithoutAnEntryReadsZeros) {
  // Filled with 0xFF so that a read at an unlisted skill's place would show.
  std::vector<std::uint8_t> record(705, 0xFF);
  std::ostringstream out;
  for (const int skill : {35, -1, 127}) writeSkillLine("x", out, 1, RecordView(record), skill);
  EXPECT_EQ("x 0/0\nx 0/0\nx 0/0\n", out.str());
  // A record cut short reads zeros past its end.
  const std::vector<std::uint8_t> shortRecord(229, 7);
  // Byte 228 is the last one: the first word is 7 with a zero high byte, the second lies wholly
  // past the end.
  std::ostringstream cut;
  writeSkillLine("Medical", cut, 7, RecordView(shortRecord), 0);
  EXPECT_EQ("Medical 7/0\n", cut.str());
}
