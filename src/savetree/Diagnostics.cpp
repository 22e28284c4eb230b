/*
 * Prints one text line about a chunk from fixed byte offsets in its record. The part common to all
 * types comes first, then a switch on the type adds the tail. Each branch ends the line itself, so
 * a new case must write its own line break.
 */
#include "savetree/Diagnostics.h"

#include <ostream>

#include "savetree/Chunk.h"
#include "savetree/RecordHeader.h"
#include "savetree/TypeNames.h"
#include "text/TextFormat.h"

using namespace text;

namespace savetree {

namespace {

// A signed value shown in hexadecimal is widened to 32 bits with its sign first.
std::uint32_t widened(std::int16_t value) {
  // Going through int32_t copies the sign upwards: -2 becomes 0xFFFFFFFE, not 0x0000FFFE.
  return static_cast<std::uint32_t>(std::int32_t(value));
}

}  // namespace

void printChunkDiagnostic(std::ostream& out, const Chunk& chunk) {
  const RecordView record = chunk.view();
  const std::uint8_t type = record.u8At(kTypeOffset);
  TextLine line(out);
  // The offset is that of the record's type byte; four bytes back lies its length field, at 0x17
  // for a record at 0x1B.
  line.text("-- 0x").hex(static_cast<std::uint32_t>(chunk.offset - 4), 6);
  line.text(": 0x").hex(type, 2);
  line.text(" (").dec(chunk.size, 4);
  line.text(") 0x").hex(record.u32At(kParentIdOffset), 8);
  line.text(" -> 0x").hex(record.u32At(kChunkIdOffset), 8);
  // The quest number is a signed byte, so 0xFF shows as -1.
  line.text(" [").dec(record.s8At(kQuestNumberOffset));
  line.text("]  ").text(typeName(type));
  switch (type) {
    case RecordType::Player:
    case RecordType::QbnFoe:
    case RecordType::Creature:
    case RecordType::Corpse:
    case RecordType::Npc:
    case RecordType::GenericNpc: {
      const auto text = record.textAt(kClassNameOffset);
      if (text.empty()) {
        line.text(".\n");
      } else {
        line.text(" (").text(text).text(")\n");
      }
      return;
    }
    case RecordType::QbnPlace:
    case RecordType::QbnPerson:
      line.text(" (").dec(record.s32At(7));
      line.text(", ").dec(record.s32At(11));
      line.text(", ").dec(record.s32At(15));
      line.text(")");
      // The long tail reads text from offset 97 on, so a record of 98 bytes or fewer gets only the
      // full stop.
      if (chunk.size > 98) {
        line.text(" (").hex(widened(record.s16At(95)), 4);
        line.text(") ").dec(record.s16At(89));
        line.text(" ").text(record.textAt(97)).text("\n");
      } else {
        line.text(".\n");
      }
      return;
    case RecordType::Visited:
      line.text(" (").hex(widened(record.s16At(95)), 4);
      line.text(" ").hex(record.u16At(75), 4);
      line.text(") at").dec(record.u16At(93), 5);
      line.text(" \n");
      return;
    default:
      line.text(".\n");
  }
}

}  // namespace savetree
