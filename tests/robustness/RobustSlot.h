#pragma once
// The robustness tests' game directory: the fuzz harness's sound slot files (a player, items,
// potions, Qbn images, guild memberships, factions and a spell list) in a fresh directory, and
// a run of the built skry binary on it.
#include <string>
#include <vector>

#include "harness/FuzzHarness.h"
#include "support/GameRun.h"

namespace robustness {

using fixture::bytesOf;

class RobustSlot : public fixture::GameRun {
 public:
  explicit RobustSlot(fixture::Letters letters = fixture::Letters::Upper) : GameRun(letters) {
    fixture::writeFile(game().saveTreePath(0), bytesOf(fuzzing::soundSaveTree()));
    fixture::writeFile(game().saveVarsPath(0), bytesOf(fuzzing::soundSaveVars()));
    fixture::writeFile(game().spellsPath(), bytesOf(fuzzing::soundSpells()));
  }

  fixture::FileSnapshot snapshot() const { return fixture::snapshotFiles(root()); }
  /// The snapshot key of a path under the directory.
  std::string key(const std::filesystem::path& path) const {
    return path.lexically_relative(root()).generic_string();
  }
};

}  // namespace robustness
