/*
 * Works out the difficulty dagger in 16.16 fixed point and prints it beside the one stored in the
 * record. The caller's running sum first takes the weights of the advantage rows, then the
 * hit-point term and the player's adjustment. The sums wrap at 32 bits, while rounding and the
 * delta are done in 64.
 */
#include "player/Dagger.h"

#include <ostream>

#include "player/EntryPrinter.h"
#include "player/PlayerRecord.h"
#include "player/SheetTable.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace player {

void applyAdvantageWeights(RecordView record, std::int32_t& difficultySum) {
  for (std::size_t row = kFirstAdvantageRow; row <= kLastAdvantageRow; ++row) {
    // These rows stand for one code, not for separate flags: at most one of them counts, and it is
    // chosen after the loop.
    if (row >= kFirstSpellPointRow && row < kFirstSpellPointRow + kSpellPointRowCount) continue;
    const SheetEntry& entry = SheetTable[row];
    const PlayerField* field = fieldOf(entry);
    // A mask of 0 would read as "Yes" for any value and add its weight every time.
    if (field == nullptr || entry.mask == 0) continue;
    countWeight(entry, record.u16At(field->offset), difficultySum);
  }
  const std::uint16_t word = record.u16At(kAdvantageWordOffset);
  const int row = spellPointRow(word);
  if (row < 0) return;
  const SheetEntry& entry = SheetTable[static_cast<std::size_t>(row)];
  countWeight(entry, spellPointTestValue(word), difficultySum);
}

std::int32_t hitPointTerm(std::int16_t hpPerLevel) {
  const std::int32_t h = hpPerLevel;
  // 10 gives 2 * 3277 = 6554, and 6 gives 2 * -6554 = -13108; no 16-bit input overflows the
  // product.
  return h >= 8 ? (h - 8) * 3277 : (8 - h) * -6554;
}

void putDaggerFigure(std::ostream& out, std::int32_t value) {
  // Taken in 64 bits, so that a value near the top of the range cannot overflow.
  std::int64_t hundredths = (static_cast<std::int64_t>(value) + 654) / 655;
  // The sign is written apart because the whole part of -49 hundredths is 0 and would lose it.
  if (hundredths < 0) {
    out << '-';
    hundredths = -hundredths;
  }
  putDec(out, hundredths / 100);
  out << '.';
  putDec(out, hundredths % 100, 2, '0');
}

std::int32_t calculatedDagger(const PlayerRecord& player, std::int16_t hpPerLevel,
                              std::int32_t difficultySum) {
  return addWrapping(addWrapping(difficultySum, hitPointTerm(hpPerLevel)),
                     player.difficultyAdjustment());
}

void printDifficultyDagger(std::ostream& out, const PlayerRecord& player, std::int16_t hpPerLevel,
                           bool prefix, std::int32_t& difficultySum) {
  const char* linePrefix = prefix ? "--" : "";
  const std::int32_t inUse = player.view().s32At(kDaggerOffset);
  out << linePrefix << "   Difficulty dagger in use:    " << ' ';
  putDaggerFigure(out, inUse);
  out << " (";
  putDec(out, inUse);
  out << ")\n";

  // Changes the caller's sum, so a second call with the same variable would add both terms again.
  difficultySum = calculatedDagger(player, hpPerLevel, difficultySum);

  out << linePrefix << "   Calculated difficulty dagger:" << ' ';
  putDaggerFigure(out, difficultySum);
  out << " (";
  putDec(out, difficultySum);
  // With 65536 in use and 72090 calculated, the delta is -6554.
  const std::int64_t delta = static_cast<std::int64_t>(inUse) - difficultySum;
  if (delta != 0) {
    out << ", delta=";
    putDec(out, delta);
  }
  out << ')';
}

}  // namespace player
