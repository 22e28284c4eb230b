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
  out << "-- 0x";
  putHex(out, static_cast<std::uint32_t>(chunk.offset - 4), 6);
  out << ": 0x";
  putHex(out, type, 2);
  out << " (";
  putDec(out, chunk.size, 4);
  out << ") 0x";
  putHex(out, record.u32At(kParentIdOffset), 8);
  out << " -> 0x";
  putHex(out, record.u32At(kChunkIdOffset), 8);
  out << " [";
  putDec(out, record.s8At(kQuestNumberOffset));
  out << "]  " << typeName(type);
  switch (type) {
    case RecordType::Player:
    case RecordType::QbnFoe:
    case RecordType::Creature:
    case RecordType::Corpse:
    case RecordType::Npc:
    case RecordType::GenericNpc: {
      const auto text = record.textAt(659);
      if (text.empty()) {
        out << ".\n";
      } else {
        out << " (" << text << ")\n";
      }
      return;
    }
    case RecordType::QbnPlace:
    case RecordType::QbnPerson:
      out << " (";
      putDec(out, record.s32At(7));
      out << ", ";
      putDec(out, record.s32At(11));
      out << ", ";
      putDec(out, record.s32At(15));
      out << ")";
      if (chunk.size > 98) {
        out << " (";
        putHex(out, widened(record.s16At(95)), 4);
        out << ") ";
        putDec(out, record.s16At(89));
        out << ' ' << record.textAt(97) << '\n';
      } else {
        out << ".\n";
      }
      return;
    case RecordType::Visited:
      out << " (";
      putHex(out, widened(record.s16At(95)), 4);
      out << ' ';
      putHex(out, record.u16At(75), 4);
      out << ") at";
      putDec(out, record.u16At(93), 5);
      out << " \n";
      return;
    default:
      out << ".\n";
  }
}
