#pragma once
#include <cstddef>
#include <string_view>

#include "player/PlayerRecord.h"
#include "player/SheetTable.h"

namespace sheet {

// The cells of the character sheet's fixed blocks, each a SheetTable row (whose label it
// shows), how its value is printed and where in the player record the value lies.

enum class Show {
  Pair,    // two 16-bit unsigned numbers, at offset and second, joined by "/"
  Entry,   // printEntryLine on the 16-bit word at offset
  Number,  // a 16-bit signed number
  Byte,    // an 8-bit unsigned number
  Long,    // a 32-bit signed number
};

struct SheetCell {
  std::size_t row;
  Show show;
  std::size_t offset;
  std::size_t second;
};

/// Two columns, left column first.
inline constexpr SheetCell kAttributeCells[] = {
    {2, Show::Pair, 103, 119},  {18, Show::Entry, 135, 0},
    {3, Show::Pair, 105, 121},  {19, Show::Entry, 136, 0},
    {4, Show::Pair, 107, 123},  {22, Show::Number, 159, 0},
    {5, Show::Pair, 109, 125},  {24, Show::Number, 163, 0},
    {6, Show::Pair, 111, 127},  {26, Show::Pair, 195, 197},
    {7, Show::Pair, 113, 129},  {28, Show::Entry, 201, 0},
    {8, Show::Pair, 115, 131},  {29, Show::Byte, player::kLevelOffset, 0},
    {9, Show::Pair, 117, 133},  {31, Show::Long, player::kGoldOffset, 0},
    {33, Show::Pair, 212, 214},
};

inline constexpr SheetCell kReputationCells[] = {
    {35, Show::Number, 216, 0}, {36, Show::Number, 218, 0}, {37, Show::Number, 220, 0},
    {38, Show::Number, 222, 0}, {39, Show::Number, 224, 0},
};

inline constexpr SheetCell kStartingStatCells[] = {
    {138, Show::Number, 689, 0}, {139, Show::Number, 691, 0}, {140, Show::Number, 693, 0},
    {141, Show::Number, 695, 0}, {142, Show::Number, 697, 0}, {143, Show::Number, 699, 0},
    {144, Show::Number, 701, 0}, {145, Show::Number, 703, 0},
};

/// "Hit points/level", written on a line of its own.
inline constexpr SheetCell kHitPointsLine = {147, Show::Number, 683, 0};

/// Where the skill numbers of the primary, major and minor skills lie (one signed byte each).
struct SkillGroup {
  std::string_view heading;
  int headingWidth;
  std::size_t offset;
  std::size_t count;
};

inline constexpr SkillGroup kSkillGroups[] = {
    {"Primary skills", 45, 647, 3},
    {"Major skills", 44, 650, 3},
    {"Minor skills", 44, 653, 6},
};

static_assert(player::SheetTable[kAttributeCells[0].row].label == "Strength");
static_assert(player::SheetTable[kAttributeCells[1].row].label == "Gender");
static_assert(player::SheetTable[kAttributeCells[3].row].label == "Transporation");
static_assert(player::SheetTable[kAttributeCells[11].row].label == "Reflex");
static_assert(player::SheetTable[kAttributeCells[16].row].label == "Current mana");
static_assert(player::SheetTable[kReputationCells[4].row].label == "Underworld");
static_assert(player::SheetTable[kStartingStatCells[0].row].label == "Base strength");
static_assert(player::SheetTable[kStartingStatCells[7].row].label == "Base luck");
static_assert(player::SheetTable[kHitPointsLine.row].label == "Hit points/level");

}  // namespace sheet
