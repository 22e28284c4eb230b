/*
 * Maps a guild type to its revocation group through a fixed table.
 */
#include "player/GuildGroups.h"

#include <array>

namespace player {

namespace {

constexpr int kNoGroup = -1;
// These values index the six flags planRevocation is given, so they must stay within 0 to 5.
constexpr int kDarkBrotherhood = 0;  // d
constexpr int kFightersGuild = 1;    // f
constexpr int kKnightlyOrder = 2;    // k
constexpr int kMagesGuild = 3;       // m
constexpr int kTemple = 4;           // t
constexpr int kThievesGuild = 5;     // u

/// By guild type, 0 to 11.
constexpr std::array<int, 12> kGroupByGuildType = {
    kTemple,  kNoGroup, kNoGroup, kDarkBrotherhood, kThievesGuild, kNoGroup,
    kNoGroup, kNoGroup, kNoGroup, kKnightlyOrder,   kMagesGuild,   kFightersGuild,
};

}  // namespace

int guildGroupOf(std::int8_t guildType) {
  // Types such as -3 or 12 use entry 0, keeping the index inside the table.
  const int type =
      guildType < 0 || guildType >= static_cast<int>(kGroupByGuildType.size()) ? 0 : guildType;
  return kGroupByGuildType[static_cast<std::size_t>(type)];
}

}  // namespace player
