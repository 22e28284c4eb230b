/*
 * Turns race codes into display text through a fixed table.
 */
#include "sheet/RaceNames.h"

#include <string_view>

namespace sheet {

namespace {

// The position is the code: raceText asks for 9 to get "Werewolf", so the order must stay.
constexpr std::string_view kRaceNames[] = {
    "Breton",  "Redguard", "Nord",    "Dark Elf", "High Elf", "Wood Elf",
    "Khajiit", "Argonian", "Vampire", "Werewolf", "Wereboar",
};
constexpr int kRaceCount = static_cast<int>(sizeof kRaceNames / sizeof kRaceNames[0]);

}  // namespace

std::string raceName(int code) {
  if (code >= 0 && code < kRaceCount) return std::string(kRaceNames[code]);
  return "Race " + std::to_string(code);
}

}  // namespace sheet
