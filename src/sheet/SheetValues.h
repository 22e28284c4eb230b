#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace savetree {}  // namespace savetree

namespace savetree {
class RecordView;
}  // namespace savetree

namespace sheet {

// The values the character sheet shows beyond the labelled lines, read as the sheet reads
// them; the sheet prints them and the JSON export writes them.

/// The player record's name (byte 71, at most 32 bytes) and class name (byte 659, at most 24).
std::string_view characterName(const savetree::RecordView& player);
std::string_view characterClass(const savetree::RecordView& player);
/// The level (byte 200) and the gold (32 bits, signed, at 204), as the attribute block shows
/// them.
unsigned characterLevel(const savetree::RecordView& player);
std::int32_t characterGold(const savetree::RecordView& player);
/// The race words of the title line: the second race first when the race byte (138, signed)
/// is above 7, else "Werewolf" first once an "Original class" record was seen; then the race.
std::string raceText(const savetree::RecordView& player, bool originalClassSeen);

/// The rank of a guild membership record (16 bits at byte 71).
std::int16_t membershipRank(const savetree::RecordView& membership);

/// The quest number (byte 71, signed) and name (text at byte 77) of a Qbn image record.
std::int8_t questNumber(const savetree::RecordView& image);
std::string_view questName(const savetree::RecordView& image);

/// The home: "#2=" the 16-bit signed number at 189, "#3=" the 16-bit unsigned one at 187.
struct Home {
  std::int16_t number2;
  std::uint16_t number3;
};
/// Nothing when the 32-bit value at 187 is 0 (no home).
std::optional<Home> homeOf(const savetree::RecordView& player);

enum class Ship { Small, Large };
/// Nothing when the 32-bit value at 191 is 0 (no ship); large for 1 at 191 and 993 at 193.
std::optional<Ship> shipOf(const savetree::RecordView& player);
std::string_view shipName(Ship ship);

}  // namespace sheet
