#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace items {

/// The spell list of ARENA2/SPELLS.STD: entries of 89 bytes, no header.
class SpellTable {
 public:
  static constexpr std::size_t kEntryBytes = 89;

  SpellTable() = default;
  explicit SpellTable(std::vector<std::uint8_t> bytes);

  /// Never fails: a file that cannot be read gives an empty table.
  static SpellTable load(const std::string& path);

  std::size_t entryCount() const { return bytes_.size() / kEntryBytes; }

 private:
  friend std::optional<std::string_view> lookupSpellName(const SpellTable& table,
                                                         std::uint16_t code);
  /// One effect code and the first entry, in file order, that it matches.
  struct Match {
    std::uint16_t code;
    std::uint32_t entry;
  };

  std::vector<std::uint8_t> bytes_;
  /// Every code that some entry matches, in ascending order: a lookup for each potion line is
  /// then a binary search, however long the spell list.
  std::vector<Match> matches_;
};

/// The name of an effect code: from the table, else from the built-in names, else nothing.
std::optional<std::string_view> lookupSpellName(const SpellTable& table, std::uint16_t code);

}  // namespace items
