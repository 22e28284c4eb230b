#pragma once
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace savetree {}  // namespace savetree

namespace savetree {
class RecordView;
}  // namespace savetree

namespace sheet {

// The labelled lines of the character sheet: the label right-aligned in labelWidth (a longer
// label is written whole), one space, the value and a line break. Written into the column
// printer, the line break is the character that endCell drops.

/// Two 16-bit unsigned numbers joined by "/".
void writePairLine(std::string_view label, std::ostream& out, int labelWidth, std::uint16_t first,
                   std::uint16_t second);
/// The first and second 16-bit unsigned number of skill's 6-byte entry at 228 + 6 x skill; both
/// 0 for a skill number outside 0 to 34, which has no entry.
struct SkillEntry {
  std::uint16_t level;
  std::uint16_t second;
};
SkillEntry skillEntry(const savetree::RecordView& player, int skill);

/// The first and second 16-bit number of skill's 6-byte entry at 228 + 6 x skill, joined by
/// "/"; "0/0" for a skill number outside 0 to 34, which has no entry.
void writeSkillLine(std::string_view label, std::ostream& out, int labelWidth,
                    const savetree::RecordView& player, int skill);
void writeNumberLine(std::string_view label, std::ostream& out, int labelWidth, std::int16_t value);
void writeLongLine(std::string_view label, std::ostream& out, int labelWidth, std::int32_t value);
/// A section heading right-aligned in width (a longer heading is written whole) and a line break.
void writeHeadingLine(std::ostream& out, std::string_view heading, int width);

}  // namespace sheet
