/*
 * Checks that a guild type and a rank give a title, from the type's own list or from a shared
 * default, and that a rank without an entry gives a numbered text.
 */
#include "sheet/RankTitles.h"

#include <gtest/gtest.h>

using namespace sheet;

TEST(RankTitlesTest, ListedGuildTypesHaveTheirOwnTitles) {
  struct Case {
    int guildType;
    int rank;
    const char* title;
  };
  const Case cases[] = {
      {3, 0, "Apprentice"},   {3, 9, "Master Assassin"}, {4, 2, "Filcher"},
      {4, 9, "Master Thief"}, {9, 5, "Knight Brother"},  {9, 7, "Marshall"},
      {10, 9, "Archmage"},    {11, 2, "Swordsman"},      {11, 9, "Master"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.title, rankTitle(c.guildType, c.rank)) << c.guildType << " " << c.rank;
  }
}

TEST(RankTitlesTest, TypesWithoutAListUseTheDefaultList) {
  // Temples are type 0; 1, 2 and 5 to 8 have no list either, nor types outside 0 to 11.
  for (int guildType : {0, 1, 2, 5, 6, 7, 8, 12, 127, -1, -128}) {
    EXPECT_EQ("Novice", rankTitle(guildType, 0)) << guildType;
    EXPECT_EQ("Brother", rankTitle(guildType, 6)) << guildType;
    EXPECT_EQ("Patriarch", rankTitle(guildType, 9)) << guildType;
  }
}

// Rank 9 is the last with a title, so 10 and -1 are the nearest misses. The fallback is the same
// with or without an own list; the last two ranks are the signed 16-bit limits.
TEST(RankTitlesTest, RankOutsideTheListReadsRankAndNumber) {
  EXPECT_EQ("Rank 10", rankTitle(3, 10));
  EXPECT_EQ("Rank -1", rankTitle(0, -1));
  EXPECT_EQ("Rank -32768", rankTitle(20, -32768));
  EXPECT_EQ("Rank 32767", rankTitle(11, 32767));
}
