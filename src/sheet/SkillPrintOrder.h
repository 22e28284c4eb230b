#pragma once
#include <cstddef>

#include "player/PlayerRecord.h"

namespace sheet {

/// The skill numbers in the order the "Player skill levels" block prints them (by label).
inline constexpr int kSkillPrintOrder[player::kSkillCount] = {
    25, 33, 31, 19, 32, 11, 18, 34, 9,  22, 20, 7,  1,  6,  30, 5,  24, 12,
    3,  13, 29, 0,  14, 27, 8,  4,  15, 23, 21, 28, 10, 16, 2,  17, 26,
};

}  // namespace sheet
