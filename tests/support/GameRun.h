#pragma once
// A game directory of its own in a fresh temporary directory, and runs of the built skry
// binary on it with that directory as the working directory:
//
//   fixture::GameRun slot;
//   slot.game().writeSaveTree(0, tree);
//   const fixture::SkryResult result = slot.run({"-i", "0"});
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace fixture {

inline Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
inline std::string textOf(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class GameRun {
 public:
  explicit GameRun(Letters letters = Letters::Upper) : game_(temp_.path() / "game", letters) {}

  /// A run with arguments, SKRY naming the game directory; invocation gives the rest.
  SkryResult run(std::vector<std::string> arguments, SkryInvocation invocation = {}) const {
    lastCommand_ = "skry";
    for (const std::string& argument : arguments) lastCommand_ += " " + argument;
    invocation.arguments = std::move(arguments);
    invocation.skry = game_.skry();
    invocation.workingDirectory = temp_.path();
    return runSkry(invocation);
  }

  /// The command line of the last run, as its history records it.
  const std::string& lastCommand() const { return lastCommand_; }
  const GameDirectory& game() const { return game_; }
  GameDirectory& game() { return game_; }
  /// The temporary directory: the working directory of the runs, the game directory inside.
  const std::filesystem::path& root() const { return temp_.path(); }

 private:
  TempDir temp_;
  GameDirectory game_;
  mutable std::string lastCommand_;
};

}  // namespace fixture
