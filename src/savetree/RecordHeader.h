#pragma once
#include <cstddef>
#include <cstdint>

namespace savetree {

// Header fields that every SaveTree record carries, as byte offsets from its type code.
constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kChunkIdOffset = 31;
constexpr std::size_t kQuestNumberOffset = 38;
constexpr std::size_t kParentIdOffset = 39;
/// The class name of the player and of creatures, foes and NPCs, a zero-ended text.
constexpr std::size_t kClassNameOffset = 659;

// Record type codes that the tool acts on.
namespace RecordType {
constexpr std::uint8_t Item = 2;
constexpr std::uint8_t Player = 3;
constexpr std::uint8_t Spell = 9;
constexpr std::uint8_t Guild = 10;
constexpr std::uint8_t QbnImage = 14;
constexpr std::uint8_t QbnFoe = 18;
constexpr std::uint8_t MagicFoes = 22;
constexpr std::uint8_t ControlPanel = 23;
constexpr std::uint8_t BankAccounts = 25;
constexpr std::uint8_t OriginalClass = 28;
constexpr std::uint8_t Potion = 31;
constexpr std::uint8_t Creature = 34;
constexpr std::uint8_t QbnPlace = 40;
constexpr std::uint8_t QbnPerson = 41;
constexpr std::uint8_t Corpse = 44;
constexpr std::uint8_t Npc = 45;
constexpr std::uint8_t GenericNpc = 46;
constexpr std::uint8_t Container = 52;
constexpr std::uint8_t Visited = 64;
}  // namespace RecordType

/// Items, spells and potions: the records the item options list.
constexpr bool isItemLike(std::uint8_t type) {
  return type == RecordType::Item || type == RecordType::Spell || type == RecordType::Potion;
}

}  // namespace savetree
