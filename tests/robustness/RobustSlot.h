#pragma once
// The robustness tests' game directory: the fuzz harness's sound slot files (a player, items,
// potions, Qbn images, guild memberships, factions and a spell list) in a fresh directory, and
// a run of the built skry binary on it.
#include <string>
#include <vector>

#include "harness/FuzzHarness.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace robustness {

inline fixture::Bytes bytesOf(const std::string& text) {
  return fixture::Bytes(text.begin(), text.end());
}

class RobustSlot {
 public:
  RobustSlot() : game_(temp_.path() / "game") {
    fixture::writeFile(game_.saveTreePath(0), bytesOf(fuzzing::soundSaveTree()));
    fixture::writeFile(game_.saveVarsPath(0), bytesOf(fuzzing::soundSaveVars()));
    fixture::writeFile(game_.spellsPath(), bytesOf(fuzzing::soundSpells()));
  }

  fixture::SkryResult run(std::vector<std::string> arguments,
                          fixture::SkryInvocation invocation = {}) const {
    invocation.arguments = std::move(arguments);
    invocation.skry = game_.skry();
    invocation.workingDirectory = temp_.path();
    return fixture::runSkry(invocation);
  }

  fixture::FileSnapshot snapshot() const { return fixture::snapshotFiles(temp_.path()); }
  const fixture::GameDirectory& game() const { return game_; }
  const std::filesystem::path& root() const { return temp_.path(); }
  /// The snapshot key of a path under the directory.
  std::string key(const std::filesystem::path& path) const {
    return path.lexically_relative(temp_.path()).generic_string();
  }

 private:
  fixture::TempDir temp_;
  fixture::GameDirectory game_;
};

}  // namespace robustness
