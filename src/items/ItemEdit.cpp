/*
 * Edits the 16-bit figures of a single item or potion record from a chunk number and key/value
 * operands. The constructor reads the number, and checkNumber refuses one that is not plain
 * digits. During the walk, capture copies the matching record, its file offset and the player
 * record, because apply needs them once the walk is over. That last step then writes the changed
 * bytes back at the kept offset and prints the result. The operands are held by reference, so the
 * caller's vector must outlive the object.
 */
#include <cstdint>
#include <ostream>
#include <string_view>

#include "items/ItemHandlers.h"
#include "items/ItemLine.h"
#include "items/ItemRecord.h"
#include "savetree/Chunk.h"
#include "savetree/ChunkReader.h"
#include "savetree/RecordHeader.h"
#include "text/AsciiCase.h"
#include "text/Numbers.h"

using namespace text;
using namespace savetree;

namespace items {

namespace {

/// A field that "--item" changes: its key and the offset of its unsigned 16 bits.
struct EditableField {
  std::string_view key;
  std::size_t offset;
};

constexpr EditableField kItemFields[] = {
    {"value", ItemField::kValue}, {"uses", ItemField::kUses}, {"maxUses", ItemField::kMaxUses}};
// A potion takes only this key, so "uses" or "maxUses" on a potion is refused as an unknown field.
constexpr EditableField kPotionFields[] = {{"value", PotionField::kValue}};

constexpr std::int64_t kLargestValue = 0xFFFF;

template <std::size_t kCount>
const EditableField* find(const EditableField (&fields)[kCount], std::string_view key) {
  for (const EditableField& field : fields) {
    if (text::sameIgnoringAsciiCase(field.key, key)) return &field;
  }
  return nullptr;
}

/// The digits of text without its leading zeros; empty unless text is decimal digits alone.
std::string numberOf(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return {};
  // "007" becomes "7"; "000" has no other digit to start at, so its last zero is kept and the
  // result is "0", not the empty string that marks a bad number.
  const std::size_t first = text.find_first_not_of('0');
  return std::string(first == std::string_view::npos ? text.substr(text.size() - 1)
                                                     : text.substr(first));
}

/// The field's new value for a value text and its current value: nothing when the text holds
/// no digit; a value outside 0 to 65535 when the result does not fit the field.
std::optional<std::int64_t> newValue(std::string_view text, std::uint16_t current) {
  const std::optional<TypedNumber> typed = readTypedNumber(text);
  if (!typed) return std::nullopt;
  // A huge number of either sign becomes 65536, just past the limit, so the range check in apply
  // refuses it.
  if (typed->number.huge) return kLargestValue + 1;
  const auto magnitude = static_cast<std::int64_t>(typed->number.magnitude);
  std::int64_t value = typed->number.negative ? -magnitude : magnitude;
  // The sum is kept in 64 bits so that it cannot wrap: 65530 plus 10 gives 65540, which apply can
  // still see is too large.
  if (typed->relative) value += current;
  return value;
}

}  // namespace

ItemEdit::ItemEdit(const std::vector<std::string>& operands)
    : operands_(operands), number_(operands.empty() ? std::string() : numberOf(operands[0])) {
  const ParsedNumber number = parseDecimal(number_);
  // Digits above UINT32_MAX leave chunkNumber_ empty while number_ is set: checkNumber passes,
  // capture matches nothing and apply refuses the run.
  if (!number_.empty() && number.inRange(0, UINT32_MAX)) {
    chunkNumber_ = static_cast<std::uint32_t>(number.magnitude);
  }
}

platform::Outcome ItemEdit::checkNumber(std::ostream& out) const {
  if (!number_.empty()) return platform::Outcome::goOn();
  out << "-- " << (operands_.empty() ? std::string() : operands_[0]) << " is not a chunk number.\n";
  return platform::Outcome::end(platform::ExitStatus::Refused);
}

WalkStep ItemEdit::capture(const ItemScope& scope, const Chunk& chunk) {
  if (!chunkNumber_ || scope.walk.chunkNumber != *chunkNumber_ || !chunk.hasData()) {
    return WalkStep::next();
  }
  record_ = *chunk.data;
  offset_ = chunk.offset;
  if (scope.player != nullptr) {
    player_.emplace(scope.player->data(), scope.player->data() + scope.player->size());
  }
  return WalkStep::next();
}

platform::Outcome ItemEdit::apply(const ItemScope& scope, ChunkReader& reader) const {
  std::ostream& out = scope.out;
  // Type 0 stands for "nothing captured", so it must differ from both record types; otherwise the
  // empty record_ would be dereferenced below.
  const std::uint8_t type = record_ ? RecordView(*record_).u8At(kTypeOffset) : 0;
  if (type != RecordType::Item && type != RecordType::Potion) {
    out << "-- Chunk " << number_ << " is not an item or potion record.\n";
    return platform::Outcome::end(platform::ExitStatus::Refused);
  }
  const bool potion = type == RecordType::Potion;
  std::vector<std::uint8_t> bytes = *record_;
  std::string changes;  // the lines, printed once every pair has passed
  for (std::size_t i = 1; i < operands_.size(); i += 2) {
    const std::string& key = operands_[i];
    const EditableField* field = potion ? find(kPotionFields, key) : find(kItemFields, key);
    if (field == nullptr) {
      out << "-- " << key << " is an unknown " << (potion ? "potion" : "item") << " field.\n";
      return platform::Outcome::end(platform::ExitStatus::Refused);
    }
    if (i + 1 == operands_.size()) {
      out << "-- Change value is missing.\n";
      return platform::Outcome::end(platform::ExitStatus::Refused);
    }
    // The view is taken over the edited copy, so a relative value builds on earlier pairs: a field
    // set to 5 and then raised by 3 ends at 8.
    const RecordView record(bytes);
    if (!record.fits(field->offset, 2)) {
      out << "-- Item " << number_ << " is too short to hold " << key << ".\n";
      return platform::Outcome::end(platform::ExitStatus::Refused);
    }
    const std::string& text = operands_[i + 1];
    const std::string change = key + " of item " + number_;
    const std::optional<std::int64_t> value = newValue(text, record.u16At(field->offset));
    if (!value) {
      out << "-- Changing " << change << " to " << text << " didn't work.\n";
      return platform::Outcome::end(platform::ExitStatus::Refused);
    }
    // This must come before the narrowing cast below, which would turn 65536 into 0.
    if (*value < 0 || *value > kLargestValue) {
      out << "-- Changing " << change << " to " << text << " didn't work: it holds 0 to "
          << kLargestValue << ".\n";
      return platform::Outcome::end(platform::ExitStatus::Refused);
    }
    putU16At(bytes, field->offset, static_cast<std::uint16_t>(*value));
    const bool by = text[0] == '+' || text[0] == '-';
    changes.append("-- Changed ").append(change).append(by ? " by " : " to ").append(text);
    changes += ".\n";
  }

  // The edits never resize bytes, so the write covers exactly the record's original extent.
  const platform::Outcome written = reader.writeBack(offset_, bytes.data(), bytes.size());
  if (written.ended()) return written;
  out << changes;
  // The listing line as "-I" prints it where the walk met the record.
  WalkState walk;
  // chunkNumber_ is certain to be set here, since capture fills record_ only when it is.
  walk.chunkNumber = *chunkNumber_;
  const RecordView player = player_ ? RecordView(*player_) : RecordView();
  const ItemScope line{out, walk, scope.spells, player_ ? &player : nullptr, true};
  printItemLine(out, line, RecordView(bytes));
  return written;
}

}  // namespace items
