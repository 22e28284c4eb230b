#pragma once
#include <string>

namespace sheet {

/// The race of a race code (bytes 138 and 569 of the player record, read signed): the game's
/// name for codes 0 to 10, "Race " and the code for any other.
std::string raceName(int code);

}  // namespace sheet
