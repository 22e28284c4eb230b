/*
 * Checks that raceName gives fixed names for the codes 0 to 10 and, for codes tried outside that
 * range, the word Race with the signed code.
 */
#include "sheet/RaceNames.h"

#include <gtest/gtest.h>

TEST(RaceNamesTest, NamesEveryRaceCode) {
  const char* const names[] = {"Breton",  "Redguard", "Nord",    "Dark Elf", "High Elf", "Wood Elf",
                               "Khajiit", "Argonian", "Vampire", "Werewolf", "Wereboar"};
  for (int code = 0; code <= 10; ++code) EXPECT_EQ(names[code], raceName(code)) << code;
}

TEST(RaceNamesTest, UnknownCodeReadsRaceAndCode) {
  EXPECT_EQ("Race 11", raceName(11));
  EXPECT_EQ("Race -1", raceName(-1));
  EXPECT_EQ("Race 127", raceName(127));
}
