#pragma once
// The bundled demo game directory: one save slot, save0, with a character of our own invention
// and everything the reports show (items in several containers, potions, spells, guild
// memberships, quests, bank accounts, a control panel), its SAVEVARS.DAT factions and an
// ARENA2/SPELLS.STD.
#include <filesystem>
#include <vector>

#include "support/SlotBuilder.h"

namespace demo {

// Chunk IDs that the demo's records carry, for tests that look for them.
constexpr std::uint32_t kPlayerId = 0x00012713;
constexpr std::uint32_t kInventory = 0x00012714;
constexpr std::uint32_t kWeaponsContainer = 0x00012715;
constexpr std::uint32_t kClothingContainer = 0x00012717;
constexpr std::uint32_t kCart = 0x00012790;
constexpr std::uint32_t kCorpse = 0x00701A20;
constexpr std::uint32_t kQuestMasterParent = 700;
constexpr std::uint32_t kLetterMasterId = 0x00031001;
constexpr std::uint32_t kIdolMasterId = 0x00031002;

fixture::SaveTree saveTree();
/// The two Qbn image records of saveTree(), in file order.
std::vector<fixture::Record> qbnImages();
fixture::SaveVars saveVars();
fixture::SpellList spells();

/// Writes SAVE0/SAVETREE.DAT, SAVE0/SAVEVARS.DAT and ARENA2/SPELLS.STD under root (created
/// when missing; these files are replaced).
void writeGame(const std::filesystem::path& root);

}  // namespace demo
