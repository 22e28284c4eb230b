#pragma once
#include <cstdint>

namespace savetree {

// The name of every record type code; codes without a name have an empty one.
struct TypeName {
  std::uint8_t code;
  const char* name;
};

inline constexpr TypeName kTypeNames[] = {
    {0x00, "Unknown_00"},
    {0x02, "Item"},
    {0x03, "Player"},
    {0x04, "Player parent 1"},
    {0x05, "Player parent 2"},
    {0x06, "Unknown_06"},
    {0x07, "Underground?"},
    {0x08, "Unknown_08"},
    {0x09, "Spell"},
    {0x0A, "Guild"},
    {0x0B, "Stat boni"},
    {0x0E, "Qbn image"},
    {0x10, "Qbn parent 1"},
    {0x12, "Qbn foe"},
    {0x16, "Magic foes"},
    {0x17, "Control panel"},
    {0x18, "Logbook"},
    {0x19, "Bank accounts"},
    {0x1C, "Original class"},
    {0x1D, "Unknown_1d"},
    {0x1F, "Potion"},
    {0x20, "Location"},
    {0x21, "Temp. treasure pile"},
    {0x22, "Creature"},
    {0x24, "Store item"},
    {0x27, "Unknown_27"},
    {0x28, "Qbn place"},
    {0x29, "Qbn person"},
    {0x2A, "Unknown_2a"},
    {0x2B, "Unknown_2b"},
    {0x2C, "Corpse"},
    {0x2D, "NPC"},
    {0x2E, "Generic NPC"},
    {0x33, "Current *.amf"},
    {0x34, "Container"},
    {0x35, "Unknown_35"},
    {0x3A, "Treasure pile"},
    {0x40, "Visited?"},
    {0x41, "Qbn questor"},
};

/// The name of a type code, or an empty name.
const char* typeName(std::uint8_t code);

}  // namespace savetree
