/*
 * Formats the character sheet's text lines: the labelled writers share putLabel, and a skill line
 * is read by skillEntry and then printed as a pair by writePairLine.
 */
#include "sheet/SheetLines.h"

#include <ostream>

#include "savetree/RecordView.h"
#include "sheet/SkillPrintOrder.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;
using namespace player;

namespace sheet {

namespace {

// The space is not part of labelWidth, so a label that fits takes labelWidth + 1 characters before
// the value.
void putLabel(std::ostream& out, std::string_view label, int labelWidth) {
  putRight(out, label, labelWidth);
  out << ' ';
}

}  // namespace

void writePairLine(std::string_view label, std::ostream& out, int labelWidth, std::uint16_t first,
                   std::uint16_t second) {
  putLabel(out, label, labelWidth);
  putDec(out, first);
  out << '/';
  putDec(out, second);
  out << '\n';
}

SkillEntry skillEntry(const RecordView& player, int skill) {
  // Checked before the cast below, which would turn a negative skill into a huge index.
  if (skill < 0 || skill >= static_cast<int>(kSkillCount)) return SkillEntry{0, 0};
  // Skill 34 starts at 228 + 6 x 34 = 432, so its numbers are read at 432 and 434; the entry's
  // last two bytes are not used here.
  const std::size_t entry = kSkillsOffset + kSkillEntryBytes * static_cast<std::size_t>(skill);
  return SkillEntry{player.u16At(entry), player.u16At(entry + 2)};
}

void writeSkillLine(std::string_view label, std::ostream& out, int labelWidth,
                    const RecordView& player, int skill) {
  const SkillEntry entry = skillEntry(player, skill);
  writePairLine(label, out, labelWidth, entry.level, entry.second);
}

void writeNumberLine(std::string_view label, std::ostream& out, int labelWidth,
                     std::int16_t value) {
  putLabel(out, label, labelWidth);
  putDec(out, value);
  out << '\n';
}

void writeLongLine(std::string_view label, std::ostream& out, int labelWidth, std::int32_t value) {
  putLabel(out, label, labelWidth);
  putDec(out, value);
  out << '\n';
}

void writeHeadingLine(std::ostream& out, std::string_view heading, int width) {
  putRight(out, heading, width);
  out << '\n';
}

}  // namespace sheet
