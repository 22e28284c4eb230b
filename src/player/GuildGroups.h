#pragma once
#include <cstdint>

namespace player {

/// The group of guild revocation that a faction's guild type (byte 55, signed) falls in: the
/// index of its letter in "dfkmtu", or -1 for the types that are never revoked. Types below 0
/// or above 11 count as 0, a temple.
int guildGroupOf(std::int8_t guildType);

}  // namespace player
