#pragma once
#include <cstdint>
#include <string_view>

namespace items {

/// Container category names, by containerCategory.
inline constexpr std::string_view kCategoryNames[] = {
    "Inventory", "Weapons", "Enchantments", "Clothing", "Ingredients",
    "Ship",      "Ship",    "Cart",         "Foe",
};
constexpr std::uint8_t kFoeCategory = 8;
constexpr std::uint8_t kCartCategory = 7;

/// Material names, by materialIndex; the last entry repeats "Iron".
inline constexpr std::string_view kMaterialNames[] = {
    "Iron",  "Steel",  "Silver",  "Elven",   "Dwarven", "Mithril", "Adamant",
    "Ebony", "Orcish", "Daedric", "Leather", "Chain",   "Iron",
};
/// The name of a material index outside the table.
inline constexpr std::string_view kUnknownMaterial = "Unknown";

}  // namespace items
