#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace player {

/// One named field of the player record: where it lies and what its size code makes it.
/// Size codes: 1, 2 and 4 are unsigned numbers of that many bytes; other positive codes are
/// texts of at most that many bytes; -5121, -4097, -3073, -2049, -1025 and -513 are the
/// spell-point multipliers 0.5x to 3.0x; every other negative code is one flag, whose bit mask
/// (the negated code) applies to the 16-bit little-endian word at offset.
struct PlayerField {
  std::string_view key;
  std::uint16_t offset;
  std::int16_t size;
};

/// Entries before this one are the modifiable fields; it has no key and ends the lookup.
constexpr std::size_t kFieldLookupEnd = 170;
constexpr std::size_t kFieldCount = 185;

/// The player fields in their fixed order. A sheet row names its field by the 1-based position
/// in this table. The entries after the empty one can be shown but not changed.
inline constexpr std::array<PlayerField, kFieldCount> FieldTable{{
    {"alteration", 378, 2},
    {"archery", 426, 2},
    {"axe", 414, 2},
    {"backStab", 342, 2},
    {"baseHealth", 163, 2},
    {"blunt", 420, 2},
    {"centaur", 294, 2},
    {"climb", 336, 2},
    {"commoners", 216, 2},
    {"criticalHit", 432, 2},
    {"currentAgility", 109, 2},
    {"currentEndurance", 111, 2},
    {"currentHealth", 195, 2},
    {"currentIntelligence", 105, 2},
    {"currentLuck", 117, 2},
    {"currentMana", 212, 2},
    {"currentPersonality", 113, 2},
    {"currentSpeed", 115, 2},
    {"currentStrength", 103, 2},
    {"currentWill", 107, 2},
    {"deadric", 282, 2},
    {"destruction", 360, 2},
    {"difficultyDagger", 685, 4},
    {"dodging", 348, 2},
    {"dragon", 270, 2},
    {"etiquette", 234, 2},
    {"gender", 135, 1},
    {"giant", 264, 2},
    {"gold", 204, 4},
    {"handToHand", 408, 2},
    {"harpy", 258, 2},
    {"hpPerLevel", 683, 2},
    {"illusion", 372, 2},
    {"impish", 300, 2},
    {"jump", 246, 2},
    {"level", 200, 1},
    {"lockPick", 306, 2},
    {"longBlade", 402, 2},
    {"maxAgility", 125, 2},
    {"maxEndurance", 127, 2},
    {"maxHealth", 197, 2},
    {"maxIntelligence", 121, 2},
    {"maxLuck", 133, 2},
    {"maxMana", 214, 2},
    {"maxPersonality", 129, 2},
    {"maxSpeed", 131, 2},
    {"maxStrength", 119, 2},
    {"maxWill", 123, 2},
    {"medical", 228, 2},
    {"merchant", 312, 2},
    {"merchants", 218, 2},
    {"mysticism", 390, 2},
    {"name", 71, 32},
    {"nobility", 222, 2},
    {"nymph", 276, 2},
    {"orc", 252, 2},
    {"pickpocket", 318, 2},
    {"race", 138, 1},
    {"reflex", 201, 1},
    {"restoration", 366, 2},
    {"running", 354, 2},
    {"scholars", 220, 2},
    {"shortBlade", 396, 2},
    {"spriggan", 288, 2},
    {"startingAgility", 695, 2},
    {"startingEndurance", 697, 2},
    {"startingIntelligence", 691, 2},
    {"startingLuck", 703, 2},
    {"startingPersonality", 699, 2},
    {"startingSpeed", 701, 2},
    {"startingSkill", 159, 2},
    {"startingStrength", 689, 2},
    {"startingWill", 693, 2},
    {"stealth", 324, 2},
    {"street", 240, 2},
    {"swim", 330, 2},
    {"thaumaturgy", 384, 2},
    {"transporation", 136, 2},
    {"underworld", 224, 2},
    {"0.5xInt", 635, -5121},
    {"1.0xInt", 635, -4097},
    {"1.5xInt", 635, -3073},
    {"1.75xInt", 635, -2049},
    {"2.0xInt", 635, -1025},
    {"3.0xInt", 635, -513},
    {"acuteHearing", 635, -1},
    {"adrenaline", 635, -4},
    {"athleticism", 635, -2},
    {"bonusAnimals", 641, -8},
    {"bonusDaedra", 641, -2},
    {"bonusHumans", 641, -4},
    {"bonusUndead", 641, -1},
    {"criticalDisease", 634, -64},
    {"criticalFire", 634, -8},
    {"criticalFrost", 634, -16},
    {"criticalMagic", 634, -2},
    {"criticalParalysis", 634, -1},
    {"criticalPoison", 634, -4},
    {"criticalShock", 634, -32},
    {"darkAbsorb", 640, -2},
    {"darkHealing", 637, -2},
    {"darkRegen", 638, -2},
    {"dreadAnimals", 641, -128},
    {"dreadDaedra", 641, -32},
    {"dreadHumans", 641, -64},
    {"dreadUndead", 641, -16},
    {"expertAxe", 644, -8},
    {"expertH2H", 644, -4},
    {"expertLongBlade", 644, -2},
    {"expertShortBlade", 644, -1},
    {"forbidAdamantium", 642, -64},
    {"forbidDaedric", 642, -512},
    {"forbidDwarven", 642, -16},
    {"forbidEbony", 642, -128},
    {"forbidElven", 642, -8},
    {"forbidIron", 642, -1},
    {"forbidMithril", 642, -32},
    {"forbidOrcish", 642, -256},
    {"forbidSilver", 642, -4},
    {"forbidSteel", 642, -2},
    {"generalAbsorb", 640, -4},
    {"generalHealing", 637, -4},
    {"generalRegen", 638, -4},
    {"holyDamage", 635, -32},
    {"immuneDisease", 632, -64},
    {"immuneFire", 632, -8},
    {"immuneFrost", 632, -16},
    {"immuneMagic", 632, -2},
    {"immuneParalysis", 632, -1},
    {"immunePoison", 632, -4},
    {"immuneShock", 632, -32},
    {"lessDarkMana", 635, -128},
    {"lessLightMana", 635, -256},
    {"lightAbsorb", 640, -1},
    {"lightHealing", 637, -1},
    {"lightRegen", 638, -1},
    {"lowDisease", 633, -64},
    {"lowFire", 633, -8},
    {"lowFrost", 633, -16},
    {"lowMagic", 633, -2},
    {"lowParalysis", 633, -1},
    {"lowPoison", 633, -4},
    {"lowShock", 633, -32},
    {"noDarkMana", 635, -64},
    {"noLightMana", 635, -512},
    {"noManaRegen", 635, -8},
    {"resistDisease", 631, -64},
    {"resistFire", 631, -8},
    {"resistFrost", 631, -16},
    {"resistMagic", 631, -2},
    {"resistParalysis", 631, -1},
    {"resistPoison", 631, -4},
    {"resistShock", 631, -32},
    {"sunlightDamage", 635, -16},
    {"waterRegen", 638, -8},
    {"expertBlunt", 644, -16},
    {"expertMissle", 644, -32},
    {"forbidShortBlade", 645, -1},
    {"forbidLongBlade", 645, -2},
    {"forbidH2H", 645, -4},
    {"forbidAxe", 645, -8},
    {"forbidBlunt", 645, -16},
    {"forbidMissile", 645, -32},
    {"forbidLeather", 645, -64},
    {"forbidChain", 645, -128},
    {"forbidPlate", 645, -256},
    {"forbidBuckler", 645, -512},
    {"forbidRound", 645, -1024},
    {"forbidKite", 645, -2048},
    {"forbidTower", 645, -4096},
    {"", 0, 0},  // ends the key lookup
    {"secondRace", 569, 1},
    {"className", 659, 24},
    {"primary1", 647, 1},
    {"primary2", 648, 1},
    {"primary3", 649, 1},
    {"major1", 650, 1},
    {"major2", 651, 1},
    {"major3", 652, 1},
    {"minor1", 653, 1},
    {"minor2", 654, 1},
    {"minor3", 655, 1},
    {"minor4", 656, 1},
    {"minor5", 657, 1},
    {"minor6", 658, 1},
}};

/// The modifiable field whose key equals key, letters compared without regard to case, or
/// nullptr. The walk stops at the empty entry; no prefix or abbreviation is accepted.
const PlayerField* findField(std::string_view key);

/// The 1-based field number of the entry whose key is exactly key, or -1. For building tables.
constexpr std::int16_t fieldNumber(std::string_view key) {
  for (std::size_t i = 0; i < FieldTable.size(); ++i) {
    if (!FieldTable[i].key.empty() && FieldTable[i].key == key) {
      return static_cast<std::int16_t>(i + 1);
    }
  }
  return -1;
}

/// The field of a 1-based field number, or nullptr when the number names no field.
constexpr const PlayerField* fieldAt(std::int16_t number) {
  if (number < 1 || static_cast<std::size_t>(number) > FieldTable.size()) return nullptr;
  return &FieldTable[static_cast<std::size_t>(number - 1)];
}

static_assert(FieldTable[kFieldLookupEnd].key.empty());
static_assert(FieldTable[kFieldCount - 1].key == "minor6");

}  // namespace player
