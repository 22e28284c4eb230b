/*
 * Decodes displayed values from fixed byte offsets of the player, membership and Qbn image
 * records, keeping no state between calls.
 */
#include "sheet/SheetValues.h"

#include "player/PlayerRecord.h"
#include "savetree/CollectedRecords.h"
#include "savetree/RecordHeader.h"
#include "savetree/RecordView.h"
#include "sheet/RaceNames.h"

using namespace savetree;
using namespace player;

namespace sheet {

namespace {

constexpr std::size_t kNameOffset = 71;
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kSecondRaceOffset = 569;
constexpr std::size_t kClassNameBytes = 24;
constexpr std::size_t kHomeOffset = 187;
constexpr std::size_t kShipOffset = 191;

// Equal to kNameOffset in number only: this one applies to a membership record.
constexpr std::size_t kMembershipRankOffset = 71;

}  // namespace

std::string_view characterName(const RecordView& player) {
  return player.textAt(kNameOffset, kNameBytes);
}

std::string_view characterClass(const RecordView& player) {
  return player.textAt(kClassNameOffset, kClassNameBytes);
}

unsigned characterLevel(const RecordView& player) {
  return player.u8At(kLevelOffset);
}

std::int32_t characterGold(const RecordView& player) {
  return player.s32At(kGoldOffset);
}

std::string raceText(const RecordView& player, bool originalClassSeen) {
  std::string text;
  const int race = player.s8At(kRaceOffset);
  // Codes 8 to 10 name a vampire or were-creature, so the second race supplies the first word: 8
  // with second race 3 gives "Dark Elf Vampire". This branch wins even when originalClassSeen is
  // set.
  if (race > 7) {
    text = raceName(player.s8At(kSecondRaceOffset)) + ' ';
  } else if (originalClassSeen) {
    // Here the race byte still holds an ordinary race, so 0 becomes "Werewolf Breton".
    text = raceName(9) + ' ';
  }
  return text + raceName(race);
}

std::int16_t membershipRank(const RecordView& membership) {
  return membership.s16At(kMembershipRankOffset);
}

std::int8_t questNumber(const RecordView& image) {
  return image.s8At(kQbnImageQuestOffset);
}

std::string_view questName(const RecordView& image) {
  return image.textAt(kQbnImageNameOffset);
}

std::optional<Home> homeOf(const RecordView& player) {
  // Tests both 16-bit halves at once, so a home with only one of them zero is still reported.
  if (player.u32At(kHomeOffset) == 0) return std::nullopt;
  return Home{player.s16At(kHomeOffset + 2), player.u16At(kHomeOffset)};
}

std::optional<Ship> shipOf(const RecordView& player) {
  if (player.u32At(kShipOffset) == 0) return std::nullopt;
  // Both numbers must match; any other nonzero value counts as small, for example 1 with 992.
  const bool large = player.u16At(kShipOffset) == 1 && player.u16At(kShipOffset + 2) == 993;
  return large ? Ship::Large : Ship::Small;
}

std::string_view shipName(Ship ship) {
  return ship == Ship::Large ? "large" : "small";
}

}  // namespace sheet
