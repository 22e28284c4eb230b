/*
 * Picks a guild rank's title from fixed tables: the rank is range-checked first, then the guild
 * type is looked for among the special lists, and the default list serves when none matches.
 */
#include "sheet/RankTitles.h"

#include <string_view>

namespace sheet {

namespace {

constexpr int kRanksPerList = 10;

struct RankTitleList {
  int guildType;
  std::string_view titles[kRanksPerList];
};

constexpr std::string_view kDefaultTitles[kRanksPerList] = {
    "Novice",   "Initiate", "Acolyte", "Adept",  "Curate",
    "Disciple", "Brother",  "Diviner", "Master", "Patriarch",
};

// The first matching guildType wins, and a title's position is its rank: type 9 with rank 2 gives
// "Gallant".
constexpr RankTitleList kRankTitleLists[] = {
    {3,
     {"Apprentice", "Journeyman", "Operator", "Slayer", "Executioner", "Punisher", "Terminator",
      "Assassin", "Dark Brother", "Master Assassin"}},
    {4,
     {"Apprentice", "Journeyman", "Filcher", "Crook", "Robber", "Bandit", "Thief", "Ringleader",
      "Mastermind", "Master Thief"}},
    {9,
     {"Aspirant", "Squire", "Gallant", "Chevalier", "Keeper", "Knight Brother", "Commander",
      "Marshall", "Seneschal", "Paladin"}},
    {10,
     {"Apprentice", "Journeyman", "Evoker", "Conjurer", "Magician", "Enchanter", "Warlock",
      "Wizard", "Master Wizard", "Archmage"}},
    {11,
     {"Apprentice", "Journeyman", "Swordsman", "Protector", "Defender", "Warder", "Guardian",
      "Champion", "Warrior", "Master"}},
};

}  // namespace

std::string rankTitle(int guildType, int rank) {
  // Both the special and the default lists are indexed by rank below, so this check must come
  // before either.
  if (rank < 0 || rank >= kRanksPerList) return "Rank " + std::to_string(rank);
  for (const RankTitleList& list : kRankTitleLists) {
    if (list.guildType == guildType) return std::string(list.titles[rank]);
  }
  return std::string(kDefaultTitles[rank]);
}

}  // namespace sheet
