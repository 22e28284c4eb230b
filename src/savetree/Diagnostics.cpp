#include "savetree/Diagnostics.h"

#include <ostream>

#include "savetree/Chunk.h"
#include "savetree/RecordHeader.h"
#include "savetree/TextFormat.h"
#include "savetree/TypeNames.h"

namespace {

// A signed value shown in hexadecimal is widened to 32 bits with its sign first.
std::uint32_t widened(std::int16_t value) {
  return static_cast<std::uint32_t>(std::int32_t(value));
}

}  // namespace

void printChunkDiagnostic(std::ostream& out, const Chunk& chunk) {
  const RecordView record = chunk.view();
  const std::uint8_t type = record.u8At(kTypeOffset);
  putText(out, "-- 0x");
  putHex(out, static_cast<std::uint32_t>(chunk.offset - 4), 6);
  putText(out, ": 0x");
  putHex(out, type, 2);
  putText(out, " (");
  putDec(out, chunk.size, 4);
  putText(out, ") 0x");
  putHex(out, record.u32At(kParentIdOffset), 8);
  putText(out, " -> 0x");
  putHex(out, record.u32At(kChunkIdOffset), 8);
  putText(out, " [");
  putDec(out, record.s8At(kQuestNumberOffset));
  putText(out, "]  ");
  putText(out, typeName(type));
  switch (type) {
    case RecordType::Player:
    case RecordType::QbnFoe:
    case RecordType::Creature:
    case RecordType::Corpse:
    case RecordType::Npc:
    case RecordType::GenericNpc: {
      const auto text = record.textAt(659);
      if (text.empty()) {
        putText(out, ".\n");
      } else {
        putText(out, " (");
        putText(out, text);
        putText(out, ")\n");
      }
      return;
    }
    case RecordType::QbnPlace:
    case RecordType::QbnPerson:
      putText(out, " (");
      putDec(out, record.s32At(7));
      putText(out, ", ");
      putDec(out, record.s32At(11));
      putText(out, ", ");
      putDec(out, record.s32At(15));
      putText(out, ")");
      if (chunk.size > 98) {
        putText(out, " (");
        putHex(out, widened(record.s16At(95)), 4);
        putText(out, ") ");
        putDec(out, record.s16At(89));
        putText(out, " ");
        putText(out, record.textAt(97));
        putText(out, "\n");
      } else {
        putText(out, ".\n");
      }
      return;
    case RecordType::Visited:
      putText(out, " (");
      putHex(out, widened(record.s16At(95)), 4);
      putText(out, " ");
      putHex(out, record.u16At(75), 4);
      putText(out, ") at");
      putDec(out, record.u16At(93), 5);
      putText(out, " \n");
      return;
    default:
      putText(out, ".\n");
  }
}
