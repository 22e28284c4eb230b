/*
 * Turns a sheet row and its word from the record into text, either a labelled line or a centred
 * grid cell, and adds the weights of the flags that read "Yes" to the caller's sum as it prints.
 */
#include "player/EntryPrinter.h"

#include <ostream>
#include <string_view>

#include "text/TextFormat.h"

using namespace text;

namespace player {

std::ostream& printEntryLine(const SheetEntry& entry, std::ostream& out, std::uint16_t value,
                             int labelWidth, std::int32_t& difficultySum) {
  putRight(out, entry.label, labelWidth);
  out << ' ';
  // Tested before the flags, so that a gender row never adds a weight.
  if (entry.mask == kGenderMask) {
    out << ((value & 1) != 0 ? "Female" : "Male");
  } else if (entry.mask != 0) {
    out << (countWeight(entry, value, difficultySum) ? "Yes" : "No");
  } else {
    putHex(out, value & 0xFFu, 2);
  }
  out << '\n';
  return out;
}

std::ostream& printEntryCell(const SheetEntry& entry, std::ostream& out, std::uint16_t value,
                             int cellWidth, bool padAfter, std::int32_t& difficultySum) {
  if (entry.mask == 0) return out;
  const bool yes = countWeight(entry, value, difficultySum);
  const std::string_view text = yes ? "Yes" : "No";
  const int rest = cellWidth - static_cast<int>(text.size());
  // An odd space goes in front: "Yes" in a width of 6 gets 2 spaces before it and 1 after.
  putSpaces(out, (rest + 1) / 2);
  out << text;
  if (padAfter) putSpaces(out, rest / 2);
  return out;
}

}  // namespace player
