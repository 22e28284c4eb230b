#pragma once
#include <cstddef>
#include <cstdint>

#include "savetree/ContainerIds.h"

namespace items {

// Fields of the item (type 2), potion (type 31) and spell (type 9) records, as byte offsets
// from the type code. The common header (chunk ID, quest number, parent ID) is in
// savetree/RecordHeader.h.
namespace ItemField {
constexpr std::size_t kRecordBytes = 178;
constexpr std::size_t kName = 71;  // the quest file's name follows the name's zero
constexpr std::size_t kGroup = 103;
constexpr std::size_t kIndex = 105;
constexpr std::size_t kValue = 107;
constexpr std::size_t kUnlisted = 111;
constexpr std::size_t kUses = 115;
constexpr std::size_t kMaxUses = 117;
constexpr std::size_t kMaterialLow = 125;
constexpr std::size_t kMaterialHigh = 126;
constexpr std::size_t kMarkerWord = 134;
constexpr std::size_t kFirstEnchantment = 138;
}  // namespace ItemField

namespace PotionField {
constexpr std::size_t kValue = 79;
constexpr std::size_t kFirstEffect = 91;
constexpr std::size_t kSecondEffect = 93;
constexpr std::size_t kThirdEffect = 95;
constexpr std::size_t kMarkerWord = 134;
constexpr std::size_t kName = 138;
}  // namespace PotionField

namespace SpellField {
constexpr std::size_t kName = 118;
}  // namespace SpellField

// Item groups that carry a material.
constexpr std::uint16_t kArmourGroup = 2;
constexpr std::uint16_t kWeaponGroup = 3;
/// Armour with an index above this is a shield.
constexpr std::int16_t kLastBodyArmourIndex = 6;

/// The equipped table of the player record: 27 chunk IDs.
constexpr std::size_t kEquippedTableOffset = 438;
constexpr std::size_t kEquippedTableEntries = 27;

/// Above this, a container other than the cart is a foe's.
constexpr std::uint32_t kFoeContainerBound = 0x00013000;
/// The quest listing takes quest items whose parent ID is at least this, or at most 700.
constexpr std::uint32_t kQuestListingBound = 0x00012800;
/// Items held under this parent are quest master items.
constexpr std::uint32_t kQuestMasterParent = 700;
/// A record whose parent ID is at most this is the player's.
constexpr std::uint32_t kPossessionBound = 0x00650000;

}  // namespace items
