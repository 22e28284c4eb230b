// A run as each platform shows it: the slot line's separator, SKRY with either separator on
// Windows, and the system's error number when the slot cannot be accessed.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Paths.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

TEST(PlatformRunTest, SlotLineJoinsThePathWithThePlatformSeparator) {
  TempDir temp;
  GameDirectory game(temp.path() / "game");
  game.writeSaveTree(2, SaveTree());
  const SkryResult result = runSkry({"-X", "2"}, game.skry(), temp.path());
  const char s = platform::pathSeparator();
  // The names as the folder spells them, on every platform.
  const std::string expectedTail = std::string(1, s) + "SAVE2" + s + "SAVETREE.DAT";
  EXPECT_EQ("-- Using slot 2 `" + game.skry() + expectedTail + "' for input.\n",
            result.out.substr(0, result.out.find('\n') + 1));
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
}

// A SKRY value written with "/" (as players often do on Windows, and as POSIX has it).
TEST(PlatformRunTest, SkryWithForwardSlashesFindsTheSlot) {
  TempDir temp;
  GameDirectory game(std::filesystem::path(temp.path().generic_string() + "/game"));
  game.writeSaveTree(0, SaveTree());
  const SkryResult result = runSkry({"-X", "0"}, game.skry(), temp.path());
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("-- Using slot 0 `" + shownSaveTreePath(game, 0) + "' for input.\n",
            result.out.substr(0, result.out.find('\n') + 1));
  EXPECT_NE(std::string::npos, result.out.find("-- Done.\n"));
  EXPECT_EQ("", result.err);
}

// An empty "save0" left beside the game's "SAVE0": the slot is still found under "SAVE0".
TEST(PlatformRunTest, AStrayEmptyLowerCaseSlotDirectoryHidesNothing) {
  if (platform::fileNamesIgnoreCase()) GTEST_SKIP() << "one directory for both spellings";
  TempDir temp;
  GameDirectory game(temp.path() / "game");
  game.writeSaveTree(0, SaveTree());
  std::filesystem::create_directory(game.root() / "save0");
  const FileSnapshot before = snapshotFiles(temp.path());
  const SkryResult result = runSkry({"-X", "0"}, game.skry(), temp.path());
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("-- Using slot 0 `" + game.saveTreePath(0).string() + "' for input.\n",
            result.out.substr(0, result.out.find('\n') + 1));
  EXPECT_NE(std::string::npos, result.out.find("-- Done.\n"));
  EXPECT_EQ("", result.err);
  EXPECT_EQ(before, snapshotFiles(temp.path()));
}

TEST(PlatformRunTest, MissingSlotReportsTheSystemErrorNumber) {
  TempDir temp;
  GameDirectory game(temp.path() / "game");
  game.writeSaveTree(0, SaveTree());
  const SkryResult result = runSkry({"-l", "4"}, game.skry(), temp.path());
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("-- Using slot 4 `" + shownSaveTreePath(game, 4) +
                "' for input.\n"
                "skry: cannot access " +
                shownSaveTreePath(game, 4) + ".\n",
            result.out);
  EXPECT_EQ("skry(2) No such file or directory\n", result.err);
}

}  // namespace

namespace {

// Past the classic 260 characters of Windows, as the slot paths are.
TEST(PlatformRunTest, TclFileAtALongPathIsCreated) {
  TempDir temp;
  GameDirectory game(temp.path() / "game");
  game.writeSaveTree(0, SaveTree());
  std::filesystem::path deep = temp.path();
  for (char letter : {'a', 'b', 'c', 'd'}) deep /= std::string(80, letter);
  std::filesystem::create_directories(deep);
  const std::filesystem::path tcl = deep / "sheet.tcl";
  ASSERT_GT(tcl.string().size(), 300u);
  const SkryResult result = runSkry({"-t" + tcl.string(), "0"}, game.skry(), temp.path());
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_TRUE(std::filesystem::exists(tcl));
}

}  // namespace

namespace {

// Windows renames no file that another process holds open (a second name of it neither): the
// revocation fails before it changes anything, and says so with the system's error number,
// the Win32 error mapped to errno, never 0.
TEST(PlatformRunTest, RevocationOfAFileHeldOpenElsewhereIsReported) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX renames open files";
#endif
  TempDir temp;
  GameDirectory game(temp.path() / "game");
  game.writeSaveTree(
      0, SaveTree().add(playerRecord("Aldric Vane")).add(guildRecord(0x2001, 40, 3)).separator());
  game.writeSaveVars(0, SaveVars().add(factionRecord(40, "The Fighters Guild", 11)));
  const Bytes tree = readFile(game.saveTreePath(0));
  const Bytes vars = readFile(game.saveVarsPath(0));
  SkryResult result;
  {
    std::ifstream holder(game.saveTreePath(0), std::ios::binary);
    ASSERT_TRUE(holder.is_open());
    result = runSkry({"-gf", "0"}, game.skry(), temp.path());
  }
  EXPECT_EQ(4, result.status);
  EXPECT_NE(std::string::npos, result.err.find("(13) Permission denied\n")) << result.err;
  EXPECT_EQ(std::string::npos, result.err.find("(0)")) << result.err;
  EXPECT_EQ(tree, readFile(game.saveTreePath(0)));
  EXPECT_EQ(vars, readFile(game.saveVarsPath(0)));
}

}  // namespace
