/*
 * Runs the two parsers, plain decimal and with a base prefix, over short texts and compares each
 * field of the ParsedNumber they return. A second test asks such results whether they lie in a
 * range and for their low 16 bits.
 */
#include "text/Numbers.h"

#include <gtest/gtest.h>

#include <string>

using namespace text;

namespace {

struct Case {
  std::string text;
  bool withPrefix;
  bool negative;
  // Set from 2 to the 62nd (4611686018427387904) upwards; one less is still not huge.
  bool huge;
  std::uint64_t magnitude;
  // Index just past the last character read, blanks and sign included: "  -12x" gives 5. It is 0
  // without a number, and 1 for "0x", where only the zero counts.
  std::size_t end;
};

TEST(NumbersTest, ReadsExactValuesOfAnyLength) {
  const Case cases[] = {
      {"  -12x", false, true, false, 12, 5},
      {"+7", false, false, false, 7, 2},
      {"abc", false, false, false, 0, 0},
      {"4611686018427387903", false, false, false, 4611686018427387903u, 19},
      {"4611686018427387904", false, false, true, 4611686018427387904u, 19},
      // 2 to the 64th plus 2: its low bits are 2, but it is no 2.
      {"18446744073709551618", false, false, true, 2, 20},
      {"0x1F=", true, false, false, 31, 4},
      {"017", true, false, false, 15, 3},
      {"0x", true, false, false, 0, 1},
      {"-0x10", true, true, false, 16, 5},
      {"0x4000000000000000", true, false, true, 0x4000000000000000u, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedNumber number = c.withPrefix ? parseWithBasePrefix(c.text) : parseDecimal(c.text);
    EXPECT_EQ(c.negative, number.negative);
    EXPECT_EQ(c.huge, number.huge);
    EXPECT_EQ(c.magnitude, number.magnitude);
    EXPECT_EQ(c.end, number.end);
  }
}

TEST(NumbersTest, RangesAndLowBits) {
  EXPECT_TRUE(parseDecimal("5").inRange(0, 5));
  EXPECT_TRUE(parseDecimal("-0").inRange(0, 5));
  // 4294967298 is 2 to the 32nd plus 2, so a value cut to 32 bits would wrongly pass as 2.
  EXPECT_FALSE(parseDecimal("4294967298").inRange(0, 5));
  EXPECT_FALSE(parseDecimal("18446744073709551618").inRange(0, 5));
  EXPECT_FALSE(parseDecimal("-1").inRange(0, 5));
  EXPECT_EQ(-16, parseWithBasePrefix("-0x10").low16());
  EXPECT_EQ(1, parseDecimal("65537").low16());
}

}  // namespace
