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

/// A game run whose slot 0 holds a SAVETREE.DAT made of the records given, in file order and
/// with nothing behind them (or of a tree made whole); the tree tells where each record lies:
///
///   fixture::TreeSlot slot({playerRecord("Aldric Vane"), controlPanelRecord(0x20, 0x12)});
///   const fixture::SkryResult result = slot.run({"-d", "0"});
///   Bytes expected = slot.original();
///   expected.at(slot.tree().recordOffset(1) + 72) = 0xF0;
///   EXPECT_EQ(expected, readFile(slot.game().saveTreePath(0)));
class TreeSlot : public GameRun {
 public:
  explicit TreeSlot(const std::vector<Record>& records, Letters letters = Letters::Upper)
      : TreeSlot(treeOf(records), letters) {}
  explicit TreeSlot(SaveTree tree, Letters letters = Letters::Upper)
      : GameRun(letters), tree_(std::move(tree)), original_(tree_.bytes()) {
    game().writeSaveTree(0, tree_);
  }

  const SaveTree& tree() const { return tree_; }
  /// The bytes of SAVETREE.DAT as the slot was made.
  const Bytes& original() const { return original_; }
  /// A file of the slot's directory by its name ("SAVETREE.BAK").
  std::filesystem::path slotFile(const std::string& name) const {
    return game().slotDirectory(0) / name;
  }
  /// Every file under the root, to compare before and after a run.
  FileSnapshot snapshot() const { return snapshotFiles(root()); }

 private:
  static SaveTree treeOf(const std::vector<Record>& records) {
    SaveTree tree;
    for (const Record& record : records) tree.add(record);
    return tree;
  }

  SaveTree tree_;
  Bytes original_;
};

}  // namespace fixture
