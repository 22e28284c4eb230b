#pragma once
#include <cstdint>
#include <iosfwd>

#include "player/SheetTable.h"

namespace player {

/// Writes one labelled line: the label right-aligned in labelWidth, a space, the value and a
/// line break. The value is the 16-bit little-endian word read at the field's offset. A gender
/// row shows "Female" or "Male"; a flag row "Yes" (adding the row's weight to difficultySum) or
/// "No"; a plain row the low byte as two hexadecimal digits.
std::ostream& printEntryLine(const SheetEntry& entry, std::ostream& out, std::uint16_t value,
                             int labelWidth, std::int32_t& difficultySum);

/// Writes one "Yes"/"No" grid cell centred in cellWidth; the spaces after the text only when
/// padAfter. A row with mask 0 writes nothing. "Yes" adds the row's weight to difficultySum.
std::ostream& printEntryCell(const SheetEntry& entry, std::ostream& out, std::uint16_t value,
                             int cellWidth, bool padAfter, std::int32_t& difficultySum);

/// True when all bits of the entry's mask are set in value.
constexpr bool readsYes(const SheetEntry& entry, std::uint16_t value) {
  return (value & entry.mask) == entry.mask;
}

/// a + b on 16.16 sums, wrapping around as 32-bit numbers do, without undefined behaviour.
constexpr std::int32_t addWrapping(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

/// Adds the row's weight to difficultySum when value reads "Yes": the sheet's lines and cells
/// and the dagger of "-p" count the difficulty sum with it alone. True when it reads "Yes".
inline bool countWeight(const SheetEntry& entry, std::uint16_t value, std::int32_t& difficultySum) {
  if (!readsYes(entry, value)) return false;
  difficultySum = addWrapping(difficultySum, entry.hard);
  return true;
}

/// The spell-point code of the advantage word (offset 635): the word as a signed 16-bit number
/// shifted right by 10, sign kept. 0 to 5 are the game's codes (3.0x to 0.5x).
constexpr int spellPointCode(std::uint16_t advantageWord) {
  const int word = advantageWord >= 0x8000 ? static_cast<int>(advantageWord) - 0x10000
                                           : static_cast<int>(advantageWord);
  // An arithmetic shift, spelled so that it does not depend on how >> treats negatives.
  return word >= 0 ? word / 1024 : -((-word + 1023) / 1024);
}

/// The value the spell-point rows are tested with: 1 for codes 0 and 5 (whose rows test bit 0),
/// the advantage word itself for the others.
constexpr std::uint16_t spellPointTestValue(std::uint16_t advantageWord) {
  const int code = spellPointCode(advantageWord);
  return code == 0 || code == 5 ? 1 : advantageWord;
}

/// The SheetTable row that the advantage word's spell-point code selects, or -1 for a code
/// outside 0 to 5 (a damaged record), which selects no row and counts nothing.
constexpr int spellPointRow(std::uint16_t advantageWord) {
  const int code = spellPointCode(advantageWord);
  if (code < 0 || code >= static_cast<int>(kSpellPointRowCount)) return -1;
  return static_cast<int>(kFirstSpellPointRow) + code;
}

}  // namespace player
