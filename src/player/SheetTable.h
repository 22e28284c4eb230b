/*
 * Lays out the character sheet as a constant table in which a row's position has meaning. Each row
 * ties a label to a field of the FieldTable, looked up by key while compiling, and gives the
 * weight and mask with which a flag row is judged. Named constants mark where the advantage,
 * spell-point and skill rows begin, and the assertions at the end stop the build when the rows no
 * longer match them. Code that walks the sheet gets from a row to its field through fieldOf().
 */
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "player/FieldTable.h"

namespace player {

/// One line or cell of the character sheet: the label a reader sees, the field it shows, its
/// difficulty weight and its display mask.
struct SheetEntry {
  /// Empty for a separator row.
  std::string_view label;
  /// The 1-based position of the shown field in the FieldTable; -1 for none.
  std::int16_t field;
  /// The difficulty weight, 16.16 fixed point, added when the row reads "Yes".
  std::int32_t hard;
  /// 0 a plain value, 0xFFFF the gender row, otherwise the bits that must all be set for "Yes".
  std::uint16_t mask;
};

// Has to be told apart before the masks are used as bits, since otherwise it would ask for all 16
// bits to be set. Only the "Gender" row, number 18, carries it.
constexpr std::uint16_t kGenderMask = 0xFFFF;
// The 162 general rows and the 35 skill rows together. It must change with the table: too many
// rows do not compile, and missing ones would be filled up at the end with entries that have an
// empty label and field 0, which the last assertion below catches.
constexpr std::size_t kSheetRowCount = 197;
/// Rows 0 to 161 are the general rows, rows 162 to 196 the skills in skill-number order.
constexpr std::size_t kFirstSkillRow = 162;
// Has to equal kSkillCount of the player record, because a skill number is used as the distance
// from kFirstSkillRow: skill 0 is row 162 and skill 34 is row 196.
constexpr std::size_t kSkillRowCount = 35;
/// The advantage and disadvantage rows.
constexpr std::size_t kFirstAdvantageRow = 44;
// The last row that belongs to the range, not the one after it, so a loop has to include it. The
// 94 rows from 44 to 137 also contain the separators 91, 96 and 100, which have no field and a
// weight of 0.
constexpr std::size_t kLastAdvantageRow = 137;
/// The spell-point rows, in code order (3.0x first); they are read by the spell-point rule.
constexpr std::size_t kFirstSpellPointRow = 82;
constexpr std::size_t kSpellPointRowCount = 6;

namespace sheet_table_detail {

// The field number of a key; a key that is not in the FieldTable stops the build.
constexpr std::int16_t field(std::string_view key) {
  // Looking the number up by key keeps the rows right when fields are inserted into the FieldTable
  // or moved within it. The key must be spelt as it is there, odd spellings such as "deadric",
  // "transporation" and "expertMissle" included, so a key can only be respelt in both places
  // together.
  const std::int16_t number = fieldNumber(key);
  // A throw cannot be part of a constant expression, so reaching it while SheetTable is being
  // built is a compile error. In a call made at run time it would be an ordinary exception.
  if (number < 0) throw "not a key of the FieldTable";
  return number;
}

// Separators take up row numbers like any other row. Adding or removing one moves all the rows
// after it, and the row constants above have to move with them.
constexpr SheetEntry separator() {
  // With a weight of 0 the row adds nothing to a difficulty sum even if a loop does not skip it.
  // The empty label is what marks a separator; field -1 alone does not, as the fatigue row has a
  // label and no field.
  return {"", -1, 0, 0};
}

}  // namespace sheet_table_detail

// The lambda is called on the spot and serves only to keep the two short names field and separator
// out of the namespace player. As the result is constexpr, every key is looked up during
// compilation, and inline lets all sources that include the header share one table.
inline constexpr std::array<SheetEntry, kSheetRowCount> SheetTable = [] {
  using sheet_table_detail::field;
  using sheet_table_detail::separator;
  // The columns are label, field, weight and mask. A weight is a fraction of 65536: 16384 is 0.25,
  // 32768 is 0.5 and -45875 is about -0.7. Advantages are positive and disadvantages negative, so
  // resistance to fire (16384) and low tolerance to magic (-16384) cancel out. Labels are not
  // unique, "Paralysis" being the label of rows 44, 51, 58 and 65, so a row is identified by its
  // number. The outer braces are for std::array and the inner ones for the array it holds.
  return std::array<SheetEntry, kSheetRowCount>{{
      separator(),  // 0
      {"Name", field("name"), 0, 0},
      {"Strength", field("currentStrength"), 0, 0},
      {"Intelligence", field("currentIntelligence"), 0, 0},
      {"Will", field("currentWill"), 0, 0},
      {"Agility", field("currentAgility"), 0, 0},
      {"Endurance", field("currentEndurance"), 0, 0},
      {"Personality", field("currentPersonality"), 0, 0},
      {"Speed", field("currentSpeed"), 0, 0},
      {"Luck", field("currentLuck"), 0, 0},
      {"Max. strength", field("maxStrength"), 0, 0},  // 10
      {"Max. intelligence", field("maxIntelligence"), 0, 0},
      {"Max. will", field("maxWill"), 0, 0},
      {"Max. agility", field("maxAgility"), 0, 0},
      {"Max. endurance", field("maxEndurance"), 0, 0},
      {"Max. personality", field("maxPersonality"), 0, 0},
      {"Max. speed", field("maxSpeed"), 0, 0},
      {"Max. luck", field("maxLuck"), 0, 0},
      {"Gender", field("gender"), 0, kGenderMask},
      {"Transporation", field("transporation"), 0, 0},
      {"Race", field("race"), 0, 0},  // 20
      separator(),
      {"Starting skill", field("startingSkill"), 0, 0},
      separator(),
      {"Base health", field("baseHealth"), 0, 0},
      separator(),
      {"Current health", field("currentHealth"), 0, 0},
      {"Max. health", field("maxHealth"), 0, 0},
      {"Reflex", field("reflex"), 0, 0},
      {"Level", field("level"), 0, 0},
      separator(),  // 30
      {"Gold", field("gold"), 0, 0},
      separator(),
      {"Current mana", field("currentMana"), 0, 0},
      {"Max. mana", field("maxMana"), 0, 0},
      {"Commoners", field("commoners"), 0, 0},
      {"Merchants", field("merchants"), 0, 0},
      {"Scholars", field("scholars"), 0, 0},
      {"Nobility", field("nobility"), 0, 0},
      {"Underworld", field("underworld"), 0, 0},
      {"Fatigue (by 1/100ths)", -1, 0, 0},  // 40
      separator(),
      {"Second race", field("secondRace"), 0, 0},
      separator(),
      // 44: resistances
      {"Paralysis", field("resistParalysis"), 16384, 0x0001},
      {"Magic", field("resistMagic"), 16384, 0x0002},
      {"Poison", field("resistPoison"), 16384, 0x0004},
      {"Fire", field("resistFire"), 16384, 0x0008},
      {"Frost", field("resistFrost"), 16384, 0x0010},
      {"Shock", field("resistShock"), 16384, 0x0020},
      {"Disease", field("resistDisease"), 16384, 0x0040},
      // 51: immunities
      {"Paralysis", field("immuneParalysis"), 32768, 0x0001},
      {"Magic", field("immuneMagic"), 32768, 0x0002},
      {"Poison", field("immunePoison"), 32768, 0x0004},
      {"Fire", field("immuneFire"), 32768, 0x0008},
      {"Frost", field("immuneFrost"), 32768, 0x0010},
      {"Shock", field("immuneShock"), 32768, 0x0020},
      {"Disease", field("immuneDisease"), 32768, 0x0040},
      // 58: low tolerances
      {"Paralysis", field("lowParalysis"), -16384, 0x0001},
      {"Magic", field("lowMagic"), -16384, 0x0002},
      {"Poison", field("lowPoison"), -16384, 0x0004},
      {"Fire", field("lowFire"), -16384, 0x0008},
      {"Frost", field("lowFrost"), -16384, 0x0010},
      {"Shock", field("lowShock"), -16384, 0x0020},
      {"Disease", field("lowDisease"), -16384, 0x0040},
      // 65: critical weaknesses
      {"Paralysis", field("criticalParalysis"), -45875, 0x0001},
      {"Magic", field("criticalMagic"), -45875, 0x0002},
      {"Poison", field("criticalPoison"), -45875, 0x0004},
      {"Fire", field("criticalFire"), -45875, 0x0008},
      {"Frost", field("criticalFrost"), -45875, 0x0010},
      {"Shock", field("criticalShock"), -45875, 0x0020},
      {"Disease", field("criticalDisease"), -45875, 0x0040},
      // 72: other attributes
      {"Acute hearing", field("acuteHearing"), 3277, 0x0001},
      {"Athleticism", field("athleticism"), 13108, 0x0002},
      {"Adrenaline rush", field("adrenaline"), 13108, 0x0004},
      {"Damage from sunlight", field("sunlightDamage"), -32768, 0x0010},
      {"Damage in holy places", field("holyDamage"), -19661, 0x0020},
      {"No mana regeneration", field("noManaRegen"), -45875, 0x0008},
      {"No mana in darkness", field("noDarkMana"), -45875, 0x0040},
      {"Reduced mana in darkness", field("lessDarkMana"), -32768, 0x0080},
      {"No mana in light", field("noLightMana"), -32768, 0x0100},
      {"Reduced mana in light", field("lessLightMana"), -22938, 0x0200},
      // 82: spell-point multipliers, in code order
      {"Mana 3.0x", field("3.0xInt"), 32768, 0x0001},
      {"Mana 2.0x", field("2.0xInt"), 26214, 0x0400},
      {"Mana 1.75x", field("1.75xInt"), 19661, 0x0800},
      {"Mana 1.5x", field("1.5xInt"), 13108, 0x0C00},
      {"Mana 1.0x", field("1.0xInt"), 6554, 0x1000},
      {"Mana 0.5x", field("0.5xInt"), 0, 0x0001},
      // 88: healing, regeneration, absorption
      {"Rapid healing", field("lightHealing"), 3277, 0x0001},
      {"Rapid healing in darkness", field("darkHealing"), 9830, 0x0002},
      {"Rapid healing in general", field("generalHealing"), 13108, 0x0004},
      separator(),  // 91
      {"Regen health", field("lightRegen"), 19661, 0x0001},
      {"Regen health in darkness", field("darkRegen"), 32768, 0x0002},
      {"Regen health in general", field("generalRegen"), 45875, 0x0004},
      {"Regen health in water", field("waterRegen"), 6554, 0x0008},
      separator(),  // 96
      {"Spell absorption", field("lightAbsorb"), 26214, 0x0001},
      {"Spell absorption in darkness", field("darkAbsorb"), 39322, 0x0002},
      {"Spell absorption in general", field("generalAbsorb"), 45875, 0x0004},
      separator(),  // 100
      // 101: bonus to hit and dread
      {"Bonus to hit", field("bonusUndead"), 19661, 0x0001},
      {"Bonus to hit daedra", field("bonusDaedra"), 9830, 0x0002},
      {"Bonus to hit humans", field("bonusHumans"), 19661, 0x0004},
      {"Bonus to hit animals", field("bonusAnimals"), 19661, 0x0008},
      {"Dread of", field("dreadUndead"), -13108, 0x0010},
      {"Dread of daedra", field("dreadDaedra"), -13108, 0x0020},
      {"Dread of humans", field("dreadHumans"), -13108, 0x0040},
      {"Dread of animals", field("dreadAnimals"), -13108, 0x0080},
      // 109: forbidden materials
      {"Forbid iron", field("forbidIron"), -3277, 0x0001},
      {"Forbid steel", field("forbidSteel"), -32768, 0x0002},
      {"Forbid silver", field("forbidSilver"), -19661, 0x0004},
      {"Forbid elven", field("forbidElven"), -29491, 0x0008},
      {"Forbid dwarven", field("forbidDwarven"), -22938, 0x0010},
      {"Forbid mithril", field("forbidMithril"), -19661, 0x0020},
      {"Forbid adamantium", field("forbidAdamantium"), -16384, 0x0040},
      {"Forbid ebony", field("forbidEbony"), -13108, 0x0080},
      {"Forbid orcish", field("forbidOrcish"), -9830, 0x0100},
      {"Forbid daedric", field("forbidDaedric"), -6554, 0x0200},
      // 119: weapon expertise
      {"Expert at", field("expertShortBlade"), 6554, 0x0001},
      {"Expert at long blade", field("expertLongBlade"), 6554, 0x0002},
      {"Expert at hand-to-hand", field("expertH2H"), 6554, 0x0004},
      {"Expert at axe", field("expertAxe"), 6554, 0x0008},
      {"Expert at blunt weapon", field("expertBlunt"), 6554, 0x0010},
      {"Expert at missile weapon", field("expertMissle"), 6554, 0x0020},
      // 125: forbidden weapons, armour and shields
      {"Forbid", field("forbidShortBlade"), -6554, 0x0001},
      {"Forbid long blade", field("forbidLongBlade"), -6554, 0x0002},
      {"Forbid hand-to-hand", field("forbidH2H"), -6554, 0x0004},
      {"Forbid axe", field("forbidAxe"), -6554, 0x0008},
      {"Forbid blunt weapon", field("forbidBlunt"), -6554, 0x0010},
      {"Forbid missile weapon", field("forbidMissile"), -6554, 0x0020},
      {"Forbid leather armor", field("forbidLeather"), -3277, 0x0040},
      {"Forbid chain mail", field("forbidChain"), -6554, 0x0080},
      {"Forbid plate mail", field("forbidPlate"), -16384, 0x0100},
      {"Forbid buckler", field("forbidBuckler"), -3277, 0x0200},
      {"Forbid round shield", field("forbidRound"), -3277, 0x0400},
      {"Forbid kite shield", field("forbidKite"), -3277, 0x0800},
      {"Forbid tower shield", field("forbidTower"), -3277, 0x1000},
      // 138: starting attributes and the class
      {"Base strength", field("startingStrength"), 0, 0},
      {"Base intelligence", field("startingIntelligence"), 0, 0},
      {"Base will", field("startingWill"), 0, 0},
      {"Base agility", field("startingAgility"), 0, 0},
      {"Base endurance", field("startingEndurance"), 0, 0},
      {"Base personality", field("startingPersonality"), 0, 0},
      {"Base speed", field("startingSpeed"), 0, 0},
      {"Base luck", field("startingLuck"), 0, 0},
      {"Class name", field("className"), 0, 0},
      {"Hit points/level", field("hpPerLevel"), 0, 0},
      {"Difficulty in use", field("difficultyDagger"), 0, 0},
      // 149: primary, major and minor skills
      {"Primary Skill 1", field("primary1"), 0, 0},
      {"Primary Skill 2", field("primary2"), 0, 0},
      {"Primary Skill 3", field("primary3"), 0, 0},
      {"Major Skill 1", field("major1"), 0, 0},
      {"Major Skill 2", field("major2"), 0, 0},
      {"Major Skill 3", field("major3"), 0, 0},
      {"Minor Skill 1", field("minor1"), 0, 0},
      {"Minor Skill 2", field("minor2"), 0, 0},
      {"Minor Skill 3", field("minor3"), 0, 0},
      {"Minor Skill 4", field("minor4"), 0, 0},
      {"Minor Skill 5", field("minor5"), 0, 0},
      {"Minor Skill 6", field("minor6"), 0, 0},
      separator(),  // 161
      // 162: the skills in skill-number order
      {"Medical", field("medical"), 0, 0},
      {"Etiquette", field("etiquette"), 0, 0},
      {"Street", field("street"), 0, 0},
      {"Jump", field("jump"), 0, 0},
      {"Orc", field("orc"), 0, 0},
      {"Harpy", field("harpy"), 0, 0},
      {"Giant", field("giant"), 0, 0},
      {"Dragon", field("dragon"), 0, 0},
      {"Nymph", field("nymph"), 0, 0},
      {"Daedric", field("deadric"), 0, 0},
      {"Spriggan", field("spriggan"), 0, 0},
      {"Centaur", field("centaur"), 0, 0},
      {"Impish", field("impish"), 0, 0},
      {"LockPick", field("lockPick"), 0, 0},
      {"Merchant", field("merchant"), 0, 0},
      {"Pickpocket", field("pickpocket"), 0, 0},
      {"Stealth", field("stealth"), 0, 0},
      {"Swim", field("swim"), 0, 0},
      {"Climb", field("climb"), 0, 0},
      {"BackStab", field("backStab"), 0, 0},
      {"Dodging", field("dodging"), 0, 0},
      {"Running", field("running"), 0, 0},
      {"Destruction", field("destruction"), 0, 0},
      {"Restoration", field("restoration"), 0, 0},
      {"Illusion", field("illusion"), 0, 0},
      {"Alteration", field("alteration"), 0, 0},
      {"Thaumaturgy", field("thaumaturgy"), 0, 0},
      {"Mysticism", field("mysticism"), 0, 0},
      {"Short Blade", field("shortBlade"), 0, 0},
      {"Long Blade", field("longBlade"), 0, 0},
      {"Hand-to-hand", field("handToHand"), 0, 0},
      {"Axe", field("axe"), 0, 0},
      {"Blunt", field("blunt"), 0, 0},
      {"Archery", field("archery"), 0, 0},
      {"Critical Hit", field("criticalHit"), 0, 0},
  }};
}();

/// The field a sheet row shows, or nullptr for a row without one.
constexpr const PlayerField* fieldOf(const SheetEntry& entry) {
  // The number stored in a row counts from 1, so it is passed to fieldAt() and not used as an
  // index. Callers have to check for nullptr on labelled rows too, because "Fatigue (by 1/100ths)"
  // has none.
  return fieldAt(entry.field);
}

// Row 43 is a separator and row 45 is "Magic", so a shift by one row in either direction fails
// here.
static_assert(SheetTable[kFirstAdvantageRow].label == "Paralysis");
// Pins the first spell-point row only; the order of the five after it has to be kept by hand.
static_assert(SheetTable[kFirstSpellPointRow].label == "Mana 3.0x");
// Together with the check on the first advantage row this fixes the length of the range: one row
// more in between would push the tower shield to 138 and stop the build.
static_assert(SheetTable[kLastAdvantageRow].label == "Forbid tower shield");
// Skill number 0 has to stand here for the skill rows to be found by number, as with 30,
// hand-to-hand, in row 192.
static_assert(SheetTable[kFirstSkillRow].label == "Medical");
// Skill 34 in the last row shows that the table is filled to its end.
static_assert(SheetTable[kSheetRowCount - 1].label == "Critical Hit");

}  // namespace player
