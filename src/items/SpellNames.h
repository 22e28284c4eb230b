#pragma once
#include <cstdint>

namespace items {

/// The effect names used when the spell list names no effect.
struct BuiltInSpellName {
  std::uint16_t code;
  const char* name;
};

inline constexpr BuiltInSpellName kBuiltInSpellNames[] = {
    {0x001A, "Resist paralysis"},  {0x001C, "Climbing"},        {0x0027, "Detect magic"},
    {0x00FF, "-no effect-"},       {0x0104, "Damage fatigue"},  {0x0127, "Detect enemy"},
    {0x0216, "Poison resistance"}, {0x0227, "Detect treasure"}, {0x0408, "Resist magic"},
    {0xFF28, "Identify"},
};

}  // namespace items
