#pragma once
#include <cstdint>
#include <string>

namespace sheet {

/// The title of a guild rank: the faction's guild type (byte 55 of the faction record, signed)
/// picks the title list, and the membership's rank (0 to 9) the entry. Types without a list of
/// their own use the default list; a rank outside 0 to 9 reads "Rank " and the number.
std::string rankTitle(int guildType, int rank);

}  // namespace sheet
