#pragma once
#include <cstdint>
#include <iosfwd>

#include "savetree/RecordView.h"

namespace player {

class PlayerRecord;

/// The difficulty sum before any weight is added: 1.0 in 16.16 fixed point.
constexpr std::int32_t kDifficultySumStart = 65536;

/// Adds to difficultySum the weight of every set advantage and disadvantage of the record
/// (sheet rows 44 to 137) and of the spell-point row its code selects. Prints nothing.
void applyAdvantageWeights(savetree::RecordView record, std::int32_t& difficultySum);

/// The hit-point term, 16.16: +0.05 for each hit point per level above 8, -0.1 for each below.
std::int32_t hitPointTerm(std::int16_t hpPerLevel);

/// The figure of a 16.16 value in hundredths, rounded by (v + 654) / 655 and cut toward zero:
/// 65536 is "1.01", -32768 is "-0.49".
void putDaggerFigure(std::ostream& out, std::int32_t value);

/// The calculated dagger: difficultySum with the hit-point term and the record's condition
/// term added, as 32-bit numbers wrap.
std::int32_t calculatedDagger(const PlayerRecord& player, std::int16_t hpPerLevel,
                              std::int32_t difficultySum);

/// Prints the dagger in use (the record's 32-bit value at 685), adds the hit-point term and the
/// record's condition term to difficultySum, and prints the calculated dagger with its delta
/// to the one in use. With prefix each line starts with "--". The second line is left without
/// its line break.
void printDifficultyDagger(std::ostream& out, const PlayerRecord& player, std::int16_t hpPerLevel,
                           bool prefix, std::int32_t& difficultySum);

}  // namespace player
