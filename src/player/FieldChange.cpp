/*
 * Applies a typed key and value to the player record's bytes in memory. FieldChange finds the
 * table entry for the key and passes it to setFieldValue, which picks a setter by the entry's size
 * code: number, spell-point multiplier, flag or text. Each setter checks the answer and the
 * field's bounds before its first write, so a refused change leaves the bytes as they were.
 * FieldChange then prints the one line that tells the result.
 */
#include "player/FieldChange.h"

#include <optional>
#include <ostream>
#include <string>

#include "player/PlayerRecord.h"
#include "savetree/RecordView.h"
#include "text/Cp437.h"
#include "text/Numbers.h"

using namespace text;
using namespace savetree;

namespace player {

namespace {

// An answer is read by its first character: yes, no, or neither (a failure). true and false,
// as --json writes flags, answer too.
bool meansYes(char c) {
  return c == 'y' || c == 'Y' || c == '1' || c == 't' || c == 'T';
}

bool meansNo(char c) {
  return c == 'n' || c == 'N' || c == '0' || c == 'f' || c == 'F';
}

// These six codes are negative like the flags, so they must be told apart before a size is taken
// as a flag mask.
bool isSpellPointCode(std::int16_t size) {
  return size == -5121 || size == -4097 || size == -3073 || size == -2049 || size == -1025 ||
         size == -513;
}

// The multiplier's code: 5 (0.5x) for -5121 down to 0 (3.0x) for -513.
std::uint8_t spellPointCodeOf(std::int16_t size) {
  // The minus applies before the shift: -5121 gives 5121 >> 8 = 20, then 20 / 4 = 5; -1025 gives 4
  // / 4 = 1.
  return size == -513 ? 0 : static_cast<std::uint8_t>((-size >> 8) / 4);
}

bool setNumber(std::vector<std::uint8_t>& bytes, const PlayerField& field, std::string_view value,
               bool reverseChanges) {
  const std::size_t width = static_cast<std::size_t>(field.size);
  if (!RecordView(bytes).fits(field.offset, width)) return false;
  const RecordView record(bytes);
  std::uint32_t current = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // The lowest byte comes first, so a two-byte field holding 0x2C 0x01 reads as 300.
    current |= static_cast<std::uint32_t>(record.u8At(field.offset + i)) << (8 * i);
  }
  const std::optional<TypedNumber> typed = readTypedNumber(value);
  if (!typed) return false;  // "abc", "" or "+" is no number
  std::uint32_t number = typed->number.low32();
  if (reverseChanges) number = 0u - number;
  // The sum wraps and the loop below keeps only the field's width: +10 on a two-byte 65530 makes
  // 65540, stored as 4.
  if (typed->relative) number += current;
  for (std::size_t i = 0; i < width; ++i) {
    putU8At(bytes, field.offset + i, static_cast<std::uint8_t>(number >> (8 * i)));
  }
  return true;
}

// A no doesn't restore an earlier multiplier: it stores code 5 (0.5x), whichever multiplier the
// key names.
bool setSpellPoints(std::vector<std::uint8_t>& bytes, const PlayerField& field, char answer,
                    bool reverseChanges) {
  bool yes = meansYes(answer);
  if (!yes && !meansNo(answer)) return false;
  const std::size_t at = static_cast<std::size_t>(field.offset) + 1;
  if (!RecordView(bytes).fits(at, 1)) return false;
  if (reverseChanges) yes = !yes;
  const std::uint8_t code = yes ? spellPointCodeOf(field.size) : 5;
  // 0xE3 clears bits 2 to 4, where the code goes, and keeps the flags that share this byte, such
  // as noLightMana in bit 1.
  const std::uint8_t kept = RecordView(bytes).u8At(at) & 0xE3;
  return putU8At(bytes, at, static_cast<std::uint8_t>(kept | code << 2));
}

bool setFlag(std::vector<std::uint8_t>& bytes, const PlayerField& field, char answer,
             bool reverseChanges) {
  bool yes = meansYes(answer);
  if (!yes && !meansNo(answer)) return false;
  if (reverseChanges) yes = !yes;
  const unsigned mask = static_cast<unsigned>(-field.size);
  // Masks above 128 lie in the word's high byte: -2048 at offset 645 becomes bit 8 of byte 646.
  const std::size_t at = static_cast<std::size_t>(field.offset) + (mask <= 128 ? 0 : 1);
  const std::uint8_t bits = static_cast<std::uint8_t>(mask <= 128 ? mask : mask >> 8);
  if (!RecordView(bytes).fits(at, 1)) return false;
  const std::uint8_t old = RecordView(bytes).u8At(at);
  return putU8At(bytes, at, static_cast<std::uint8_t>(yes ? old | bits : old & ~bits));
}

bool setText(std::vector<std::uint8_t>& bytes, const PlayerField& field, std::string_view typed) {
  const std::size_t size = static_cast<std::size_t>(field.size);
  if (!RecordView(bytes).fits(field.offset, size)) return false;
  // Text typed in UTF-8 is stored in the game's code page; a character it lacks fails.
  const std::optional<std::string> converted = typedTextToCp437(typed);
  if (!converted) return false;
  const std::string_view value = *converted;
  // The length is counted after conversion, in stored bytes, and longer text is cut. A text that
  // fills the field gets no terminating zero; a shorter one gets a single zero, and the old bytes
  // behind it stay.
  const std::size_t count = value.size() < size ? value.size() : size;
  putBytesAt(bytes, field.offset, reinterpret_cast<const std::uint8_t*>(value.data()), count);
  if (count < size) putU8At(bytes, field.offset + count, 0);
  return true;
}

}  // namespace

bool setFieldValue(std::vector<std::uint8_t>& bytes, const PlayerField& field,
                   std::string_view value, bool reverseChanges) {
  // An empty value yields a zero character, which is neither yes nor no, so flags and multipliers
  // refuse it.
  const char first = value.empty() ? '\0' : value[0];
  if (field.size == 1 || field.size == 2 || field.size == 4) {
    return setNumber(bytes, field, value, reverseChanges);
  }
  if (isSpellPointCode(field.size)) return setSpellPoints(bytes, field, first, reverseChanges);
  if (field.size < 0) return setFlag(bytes, field, first, reverseChanges);
  if (field.size > 0) return setText(bytes, field, value);
  return false;
}

platform::Outcome FieldChange(std::ostream& out, std::string_view key,
                              std::optional<std::string_view> value, PlayerRecord& player,
                              bool reverseChanges) {
  const platform::Outcome refused = platform::Outcome::goOnFailed(platform::ExitStatus::Refused);
  const PlayerField* field = findField(key);
  if (field == nullptr) {
    out << "-- " << key << " is an unknown player field.\n";
    return refused;
  }
  if (!value) {
    out << "-- Change value is missing.\n";
    return refused;
  }
  if (setFieldValue(player.bytes(), *field, *value, reverseChanges)) {
    const bool relative = !value->empty() && ((*value)[0] == '+' || (*value)[0] == '-');
    out << "-- Changed " << key << (relative ? " by " : " to ") << *value << ".\n";
    return platform::Outcome::goOn();
  }
  out << "-- Changing " << key << " to " << *value << " didn't work.\n";
  return refused;
}

}  // namespace player
