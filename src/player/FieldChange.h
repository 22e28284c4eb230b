#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Outcome.h"
#include "player/FieldTable.h"

namespace player {

class PlayerRecord;

/// Applies one value text to a field of the record bytes, by the field's size code: a number
/// (absolute when the text starts with a digit, else relative, both modulo 2 to the 32nd and
/// truncated to the field's width), a spell-point multiplier or a flag (yes is y, Y or 1), or a
/// text. With reverseChanges numbers are negated and yes and no swapped first. False when the
/// value is refused (a spell-point answer that is neither yes nor no) or the bytes the field
/// changes do not all lie in the record; nothing is changed then.
bool setFieldValue(std::vector<std::uint8_t>& bytes, const PlayerField& field,
                   std::string_view value, bool reverseChanges);

/// One key/value pair as the user typed it: looks the key up, applies the value (missing when
/// the key came last) to the record in memory and prints the one line that reports it. A change
/// that fails leaves the record as it was and fails the edit (Refused); the run goes on.
platform::Outcome FieldChange(std::ostream& out, std::string_view key,
                              std::optional<std::string_view> value, PlayerRecord& player,
                              bool reverseChanges);

}  // namespace player
