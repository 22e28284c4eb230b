#pragma once
#include <string_view>

namespace sheet {

// Column headings of the advantage grids. A table that holds more headings than its grid has
// columns prints them as a second heading row.

inline constexpr std::string_view kResistanceHeadings[] = {
    "", "", "Low", "Critical", "Resistances", "Immunities", "Tolerances", "Weaknesses",
};
inline constexpr std::string_view kHealingHeadings[] = {"Light", "Dark", "General", "In water"};
inline constexpr std::string_view kBonusHeadings[] = {"Undead", "Daedra", "Humans", "Animals"};
inline constexpr std::string_view kExpertiseHeadings[] = {
    "Short blade", "Long blade", "Hand-to-hand", "Axe", "Blunt", "Missile",
};

}  // namespace sheet
