#include "items/SpellTable.h"

// FIXME: Read the spell list and look names up.
SpellTable::SpellTable(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

SpellTable SpellTable::load(const std::string& path) {
  (void)path;
  return SpellTable();
}

std::optional<std::string_view> lookupSpellName(const SpellTable& table, std::uint16_t code) {
  (void)table;
  (void)code;
  return std::nullopt;
}
