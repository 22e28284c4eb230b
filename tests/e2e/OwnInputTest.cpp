// A run never writes over its own input: the "-t" file or player.qbn that is one of the slot's
// files or their backups, by any spelling or link, is refused before anything is written,
// with one line naming it and status 5.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

// A slot with a player, its faction data, the spell list, and the backups and generations of
// both slot files.
class OwnInputTest : public ::testing::Test {
 protected:
  OwnInputTest() : game(temp.path() / "game") {
    SaveTree tree;
    tree.add(playerRecord("Aldric Vane", "Spellsword").set8(200, 3)).separator();
    game.writeSaveTree(0, tree)
        .writeSaveVars(0, SaveVars())
        .writeSpells(SpellList())
        .writeFile("SAVE0/SAVETREE.BAK", {1, 2, 3})
        .writeFile("SAVE0/SAVEVARS.BAK", {4, 5, 6})
        .writeFile("SAVE0/SAVETREE.B01", {7})
        .writeFile("SAVE0/SAVETREE.B02", {8})
        .writeFile("SAVE0/SAVEVARS.B02", {9})
        .writeFile("SAVE0/SAVETREE.ORG", {10})
        .writeFile("SAVE0/SAVEVARS.ORG", {11});
  }

  SkryResult run(const std::vector<std::string>& arguments) const {
    return runSkry(arguments, game.skry(), temp.path());
  }
  std::string slotLine() const {
    return "-- Using slot 0 `" + shownSaveTreePath(game, 0) + "' for input.\n";
  }
  std::string refusal(const std::string& output, const std::string& input) const {
    const std::string named = output == input ? output + " is" : output + " is " + input + ",";
    return "skry: " + named + " an input of this run; not written.\n";
  }

  TempDir temp;
  GameDirectory game;
};

TEST_F(OwnInputTest, TheTclFileIsNoneOfTheSlotsFiles) {
  const std::filesystem::path slot = game.slotDirectory(0);
  const std::string tree = shownSaveTreePath(game, 0);
  struct Case {
    std::string output;  // the "-t" file
    std::string input;   // as skry names it
  };
  const std::vector<Case> cases = {
      {tree, tree},
      {shownSaveVarsPath(game, 0), shownSaveVarsPath(game, 0)},
      {shownSpellsPath(game), shownSpellsPath(game)},
      {shownPath(game, slot / "SAVETREE.BAK"), shownPath(game, slot / "SAVETREE.BAK")},
      {shownPath(game, slot / "SAVEVARS.BAK"), shownPath(game, slot / "SAVEVARS.BAK")},
      // Every generation and the oldest state.
      {shownPath(game, slot / "SAVETREE.B01"), shownPath(game, slot / "SAVETREE.B01")},
      {shownPath(game, slot / "SAVETREE.B02"), shownPath(game, slot / "SAVETREE.B02")},
      {shownPath(game, slot / "SAVEVARS.B02"), shownPath(game, slot / "SAVEVARS.B02")},
      {shownPath(game, slot / "SAVETREE.ORG"), shownPath(game, slot / "SAVETREE.ORG")},
      {shownPath(game, slot / "SAVEVARS.ORG"), shownPath(game, slot / "SAVEVARS.ORG")},
      // Other spellings of the same file.
      {(slot / ".." / slot.filename() / "SAVETREE.DAT").string(), tree},
      {(temp.path() / "." / "game" / "SAVE0" / "SAVEVARS.DAT").string(),
       shownSaveVarsPath(game, 0)},
  };
  const FileSnapshot before = snapshotFiles(temp.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const SkryResult result = run({"-t" + c.output, "0"});
    EXPECT_EQ(5, result.status);
    EXPECT_EQ(slotLine(), result.out);
    EXPECT_EQ(refusal(c.output, c.input), result.err);
    EXPECT_EQ(before, snapshotFiles(temp.path()));
  }
}

// The lock of the slot's directory, where one was left.
TEST_F(OwnInputTest, TheLockIsNoOutput) {
  game.writeFile("SAVE0/SKRY.LCK", {});
  const std::string lock = shownPath(game, game.slotDirectory(0) / "SKRY.LCK");
  const FileSnapshot before = snapshotFiles(temp.path());
  const SkryResult result = run({"-t" + lock, "0"});
  EXPECT_EQ(5, result.status);
  EXPECT_EQ(refusal(lock, lock), result.err);
  EXPECT_EQ(before, snapshotFiles(temp.path()));
}

// The names that the store makes or keeps in the slot's directory, before any file has them:
// a file written there would be taken for one of the store's own (a journal, a new file, a
// generation) by the next run.
TEST_F(OwnInputTest, TheStoresNamesAreNoOutputBeforeTheyExist) {
  const FileSnapshot before = snapshotFiles(temp.path());
  for (const char* name :
       {"SKRY.JNL", "skry.jnl", "SKRY.BAD", "SKRY.HIS", "SKRY.LCK", "SAVETREE.T3F", "savevars.t00",
        "SAVETREE.NEW", "SAVEVARS.DAT.tmp", "SAVETREE.BAK.tmp", "SAVEVARS.B07"}) {
    const std::string output = shownPath(game, game.slotDirectory(0) / name);
    SCOPED_TRACE(output);
    const SkryResult result = run({"-t" + output, "0"});
    EXPECT_EQ(5, result.status);
    EXPECT_EQ(slotLine(), result.out);
    EXPECT_EQ(refusal(output, output), result.err);
    EXPECT_EQ(before, snapshotFiles(temp.path()));
  }
}

#ifndef _WIN32
// Where the file system heeds letter case, a name that differs from an input's only in case, in
// the input's directory, would be a second SAVETREE.DAT beside it.
TEST_F(OwnInputTest, AnInputsNameInAnotherLetterCaseIsThatInput) {
  const std::filesystem::path slot = game.slotDirectory(0);
  struct Case {
    std::string output;
    std::string input;
  };
  const std::vector<Case> cases = {
      {(slot / "savetree.dat").string(), shownSaveTreePath(game, 0)},
      {(slot / "SaveVars.Dat").string(), shownSaveVarsPath(game, 0)},
      {(slot / "savetree.b01").string(), (slot / "SAVETREE.B01").string()},
      {(slot / ".." / slot.filename() / "SAVETREE.dat").string(), shownSaveTreePath(game, 0)},
      {(game.root() / "ARENA2" / "spells.std").string(), shownSpellsPath(game)},
  };
  const FileSnapshot before = snapshotFiles(temp.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const SkryResult result = run({"-t" + c.output, "0"});
    EXPECT_EQ(5, result.status);
    EXPECT_EQ(slotLine(), result.out);
    EXPECT_EQ(refusal(c.output, c.input), result.err);
    EXPECT_EQ(before, snapshotFiles(temp.path()));
  }
}
#endif

TEST_F(OwnInputTest, ThroughALink) {
  const std::filesystem::path saveTree = game.saveTreePath(0);
  const std::filesystem::path saveVars = game.saveVarsPath(0);
  std::filesystem::create_hard_link(saveVars, temp.path() / "sheet.tcl");
  const FileSnapshot before = snapshotFiles(temp.path());
  SkryResult result = run({"-tsheet.tcl", "0"});
  EXPECT_EQ(5, result.status);
  EXPECT_EQ(slotLine(), result.out);
  EXPECT_EQ(refusal("sheet.tcl", shownSaveVarsPath(game, 0)), result.err);
  EXPECT_EQ(before, snapshotFiles(temp.path()));

  // player.qbn is looked at before it is emptied, which is before the slot line.
  std::filesystem::create_hard_link(saveTree, temp.path() / "player.qbn");
  const FileSnapshot linked = snapshotFiles(temp.path());
  result = run({"-Q", "0"});
  EXPECT_EQ(5, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(refusal("player.qbn", shownSaveTreePath(game, 0)), result.err);
  EXPECT_EQ(linked, snapshotFiles(temp.path()));

#ifndef _WIN32
  // A symbolic link, and a link to a backup.
  std::filesystem::remove(temp.path() / "player.qbn");
  std::filesystem::create_symlink(game.slotDirectory(0) / "SAVEVARS.BAK",
                                  temp.path() / "player.qbn");
  const FileSnapshot symbolic = snapshotFiles(temp.path());
  result = run({"-Q", "0"});
  EXPECT_EQ(5, result.status);
  EXPECT_EQ(refusal("player.qbn", (game.slotDirectory(0) / "SAVEVARS.BAK").string()), result.err);
  EXPECT_EQ(symbolic, snapshotFiles(temp.path()));
#endif
}

TEST_F(OwnInputTest, OtherFilesAreWrittenAsBefore) {
  // A file of the slot's directory that the run does not read, and another slot's file.
  SaveTree other;
  other.add(Record(0x20, 50)).separator();
  game.writeSaveTree(1, other);
  const std::string stray = (game.slotDirectory(0) / "SHEET.TCL").string();
  game.writeFile("SAVE0/SHEET.TCL", {7});
  SkryResult result = run({"-t" + stray, "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_NE(Bytes{7}, readFile(stray));

  const std::filesystem::path otherSlot = game.saveTreePath(1);
  std::filesystem::create_hard_link(otherSlot, temp.path() / "player.qbn");
  result = run({"-Q", "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(Bytes{}, readFile(otherSlot));  // emptied, as any player.qbn is: not this run's input

  // A slot number that names no slot has no files to compare: player.qbn is emptied first.
  std::filesystem::remove(temp.path() / "player.qbn");
  std::filesystem::create_hard_link(game.saveTreePath(0), temp.path() / "player.qbn");
  result = run({"-Q", "7"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(Bytes{}, readFile(game.saveTreePath(0)));
}

}  // namespace
