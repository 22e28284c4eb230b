"use strict";
// The modifiable fields in the groups and order of the character sheet. A field of --json's
// "player" object that no group names goes to the last group, so every field has its input.
const FIELD_GROUPS = [
  {
    title: "Attributes",
    fields: [
      "currentStrength", "maxStrength", "currentIntelligence", "maxIntelligence", "currentWill", "maxWill",
      "currentAgility", "maxAgility", "currentEndurance", "maxEndurance", "currentPersonality", "maxPersonality",
      "currentSpeed", "maxSpeed", "currentLuck", "maxLuck", "currentMana", "maxMana",
      "gender", "transporation", "startingSkill", "baseHealth", "currentHealth", "maxHealth", "reflex", "level", "gold",
    ],
  },
  { title: "Reputation", fields: ["commoners", "merchants", "scholars", "nobility", "underworld"] },
  {
    title: "Player skill levels",
    fields: [
      "alteration", "archery", "axe", "backStab", "blunt", "centaur", "climb", "criticalHit", "deadric",
      "destruction", "dodging", "dragon", "etiquette", "giant", "handToHand", "harpy", "illusion", "impish",
      "jump", "lockPick", "longBlade", "medical", "merchant", "mysticism", "nymph", "orc", "pickpocket",
      "restoration", "running", "shortBlade", "spriggan", "stealth", "street", "swim", "thaumaturgy",
    ],
  },
  {
    title: "Resistances, immunities, low tolerances, critical weaknesses",
    fields: [
      "resistParalysis", "immuneParalysis", "lowParalysis", "criticalParalysis",
      "resistMagic", "immuneMagic", "lowMagic", "criticalMagic",
      "resistPoison", "immunePoison", "lowPoison", "criticalPoison",
      "resistFire", "immuneFire", "lowFire", "criticalFire",
      "resistFrost", "immuneFrost", "lowFrost", "criticalFrost",
      "resistShock", "immuneShock", "lowShock", "criticalShock",
      "resistDisease", "immuneDisease", "lowDisease", "criticalDisease",
    ],
  },
  {
    title: "Other attributes",
    fields: [
      "acuteHearing", "athleticism", "adrenaline", "sunlightDamage", "holyDamage", "noManaRegen",
      "noDarkMana", "lessDarkMana", "noLightMana", "lessLightMana",
      "0.5xInt", "1.0xInt", "1.5xInt", "1.75xInt", "2.0xInt", "3.0xInt",
    ],
  },
  {
    title: "Light, dark, general, in water",
    fields: [
      "lightHealing", "darkHealing", "generalHealing", "lightRegen", "darkRegen", "generalRegen", "waterRegen",
      "lightAbsorb", "darkAbsorb", "generalAbsorb",
    ],
  },
  {
    title: "Bonus to hit, dread of",
    fields: [
      "bonusUndead", "bonusDaedra", "bonusHumans", "bonusAnimals",
      "dreadUndead", "dreadDaedra", "dreadHumans", "dreadAnimals",
    ],
  },
  {
    title: "Forbidden materials",
    fields: [
      "forbidIron", "forbidSteel", "forbidSilver", "forbidElven", "forbidDwarven", "forbidMithril",
      "forbidAdamantium", "forbidEbony", "forbidOrcish", "forbidDaedric",
    ],
  },
  {
    title: "Weapons: expert at, forbidden",
    fields: [
      "expertShortBlade", "expertLongBlade", "expertH2H", "expertAxe", "expertBlunt", "expertMissle",
      "forbidShortBlade", "forbidLongBlade", "forbidH2H", "forbidAxe", "forbidBlunt", "forbidMissile",
    ],
  },
  {
    title: "Forbidden armour and shields",
    fields: ["forbidLeather", "forbidChain", "forbidPlate", "forbidBuckler", "forbidRound", "forbidKite", "forbidTower"],
  },
  {
    title: "Starting stats",
    fields: [
      "startingStrength", "startingIntelligence", "startingWill", "startingAgility", "startingEndurance",
      "startingPersonality", "startingSpeed", "startingLuck", "hpPerLevel",
    ],
  },
  { title: "Name, race and difficulty dagger", fields: ["name", "race", "difficultyDagger"] },
];
