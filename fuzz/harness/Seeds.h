#pragma once
#include <string>
#include <utility>
#include <vector>

#include "harness/FuzzHarness.h"

namespace fuzzing {

/// The sound slot files, built with the tests' slot builder: a player, items, potions and
/// spells in the player's containers and elsewhere, quest items and their Qbn image, guild
/// memberships of every guild type, a control panel and bank accounts.
struct SlotFiles {
  std::string saveTree, saveVars, spells;
};
const SlotFiles& soundSlotFiles();

/// Named seed inputs of a target, in the target's input format.
std::vector<std::pair<std::string, std::string>> seedInputs(Target target);

}  // namespace fuzzing
