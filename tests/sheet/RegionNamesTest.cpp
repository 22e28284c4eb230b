/*
 * Checks region names at both ends of the table and inside it, and the empty text past its end.
 */
#include "sheet/RegionNames.h"

#include <gtest/gtest.h>

using namespace sheet;

TEST(RegionNamesTest, NamesTheFirstAndLastRegions) {
  EXPECT_EQ("Alik'r Desert", regionName(0));
  EXPECT_EQ("Islands of the West Illiac Bay", regionName(12));
  EXPECT_EQ("Gen Rai Hammerfell Village", regionName(25));
  EXPECT_EQ("Cybiades", regionName(61));
}

TEST(RegionNamesTest, NoNameOutsideTheTable) {
  EXPECT_EQ("", regionName(62));
  // Wraps to the largest index.
  EXPECT_EQ("", regionName(static_cast<std::size_t>(-1)));
}
