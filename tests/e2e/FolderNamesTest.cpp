// Folder and file names as players have them: in any script (Greek, Cyrillic, CJK, accented
// Latin), in the letter case of the game's own files, and after a SKRY that ends in a
// separator. Paths and arguments are UTF-8 inside skry on every platform (on Windows they come
// from the wide command line and environment), and a message that names a path holds it in
// UTF-8 when it goes to a file or a pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "support/GameRun.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

SaveTree treeOf(const std::string& name, std::int32_t gold) {
  SaveTree tree;
  tree.add(playerRecord(name, "Knight").set8(200, 4).set32(204, gold)).separator();
  return tree;
}

// The first line of an edit of slot 0.
std::string editLine(const std::string& saveTree) {
  return "-- Using slot 0 `" + saveTree + "' for input.  Updating it in place.\n";
}

std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

// The names in a directory exactly as it spells them, sorted.
std::vector<std::string> entriesOf(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Names outside every ANSI code page of Windows but one (and é, which the console's OEM code
// page shows as another letter).
const char* const kFolderNames[] = {u8"\u03A9mega", u8"R\u00E9mi", u8"\u042E\u0440\u0438\u0439",
                                    u8"\u6771\u4EAC"};

TEST(FolderNamesTest, ASkryInAnyScriptFindsTheSlotAndShowsItsPathAsItIs) {
  for (const char* folder : kFolderNames) {
    SCOPED_TRACE(folder);
    TempDir temp;
    GameDirectory game(temp.path() / fs::u8path(folder));
    game.writeSaveTree(0, treeOf("Aldric Vane", 100));
    const char s = platform::pathSeparator();
    const SkryResult result = runSkry({"-P", "0", "gold", "+5"}, game.skry(), temp.path());
    EXPECT_EQ(0, result.status) << result.out;
    EXPECT_EQ(editLine(game.skry() + s + "SAVE0" + s + "SAVETREE.DAT"), firstLine(result.out));
    EXPECT_NE(std::string::npos, result.out.find("-- Done.\n")) << result.out;
    EXPECT_EQ("", result.err);
    EXPECT_EQ(treeOf("Aldric Vane", 105).bytes(), readFile(game.saveTreePath(0)));
    EXPECT_EQ(treeOf("Aldric Vane", 100).bytes(), readFile(game.slotDirectory(0) / "SAVETREE.BAK"));
  }
}

// A pair file and the TCL file in a folder of another script, named on the command line; a
// file that is not there is named in the error line as it was typed.
TEST(FolderNamesTest, ArgumentsNameFilesInAnyScript) {
  GameRun run;
  run.game().writeSaveTree(0, treeOf("Aldric Vane", 100));
  const fs::path folder = run.root() / fs::u8path(u8"\u03A3\u03C0\u03AF\u03C4\u03B9");
  writeFile(folder / "pairs.txt", bytesOf("gold 150\n"));
  const std::string pairs = (folder / "pairs.txt").u8string();

  SkryResult result = run.run({"-P", "0", "@" + pairs});
  EXPECT_EQ(0, result.status) << result.out << result.err;
  EXPECT_EQ(treeOf("Aldric Vane", 150).bytes(), readFile(run.game().saveTreePath(0)));

  const fs::path tcl = folder / "sheet.tcl";
  result = run.run({"-t" + tcl.u8string(), "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_TRUE(fs::exists(tcl));

  const std::string missing = (folder / "missing.txt").u8string();
  result = run.run({"-P", "0", "@" + missing});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(missing + "(2) No such file or directory\n", result.err);
}

// Typed in any script, a name is stored in the game's code page 437 where it has the letters:
// Omega is 0xEA there.
TEST(FolderNamesTest, TextTypedInAnotherScriptIsStoredInTheGamesCodePage) {
  GameRun run;
  run.game().writeSaveTree(0, treeOf("Aldric Vane", 100));
  const SkryResult result = run.run({"-P", "0", "name", u8"\u03A9mega"});
  EXPECT_EQ(0, result.status) << result.out;
  EXPECT_NE(std::string::npos, result.out.find(u8"-- Changed name to \u03A9mega.\n")) << result.out;
  EXPECT_NE(std::string::npos,
            textOf(readFile(run.game().saveTreePath(0))).find(std::string("\xEAmega\0", 6)));
  EXPECT_NE(std::string::npos, run.run({"--json", "0"}).out.find(u8"\"name\": \"\u03A9mega\""));
}

// SKRY with a separator at its end, of either kind where the platform takes both.
TEST(FolderNamesTest, OneSeparatorFollowsSkryWhateverItEndsWith) {
  GameRun run;
  run.game().writeSaveTree(0, treeOf("Aldric Vane", 100));
  const char s = platform::pathSeparator();
  std::vector<std::string> values{run.game().skry() + s};
  if (platform::isPathSeparator('/') && s != '/') values.push_back(run.game().skry() + "/");
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    const std::string expected =
        "-- Using slot 0 `" + value + "SAVE0" + s + "SAVETREE.DAT' for input.\n";
    SkryInvocation invocation;
    invocation.arguments = {"-l", "0"};
    invocation.skry = value;
    invocation.workingDirectory = run.root();
    const SkryResult result = runSkry(invocation);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(expected, firstLine(result.out));
  }
}

// The backups an edit makes take the letter case of the slot file's name, and a backup that is
// there already keeps its own, on every platform (where the file system ignores letter case
// too): SAVETREE.BAK, never savetree.bak, beside SAVETREE.DAT.
TEST(FolderNamesTest, BackupsTakeTheLetterCaseOfTheFilesThatAreThere) {
  struct Case {
    const char* what;
    const char* slotFile;
    std::vector<std::string> before;  // besides the slot file
    std::vector<std::string> after;   // every entry of the slot's directory, the history too
  };
  const Case cases[] = {
      {"capitals",
       "SAVETREE.DAT",
       {},
       {"SAVETREE.B01", "SAVETREE.BAK", "SAVETREE.DAT", "SAVETREE.ORG", "SKRY.HIS"}},
      {"lower case",
       "savetree.dat",
       {},
       {"SKRY.HIS", "savetree.b01", "savetree.bak", "savetree.dat", "savetree.org"}},
      {"each letter's case",
       "SaveTree.Dat",
       {},
       {"SKRY.HIS", "SaveTree.B01", "SaveTree.Bak", "SaveTree.Dat", "SaveTree.Org"}},
      {"an earlier build's backup",
       "SAVETREE.DAT",
       {"savetree.bak"},
       {"SAVETREE.B01", "SAVETREE.B02", "SAVETREE.DAT", "SAVETREE.ORG", "SKRY.HIS",
        "savetree.bak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    const fs::path slot = temp.path() / "game" / "SAVE0";
    writeFile(slot / c.slotFile, treeOf("Aldric Vane", 100).bytes());
    for (const std::string& name : c.before) {
      writeFile(slot / name, treeOf("Aldric Vane", 50).bytes());
    }
    const SkryResult result =
        runSkry({"-P", "0", "gold", "+5"}, (temp.path() / "game").u8string(), temp.path());
    EXPECT_EQ(0, result.status) << result.out << result.err;
    EXPECT_EQ(c.after, entriesOf(slot));
    const char s = platform::pathSeparator();
    EXPECT_EQ(editLine((temp.path() / "game").u8string() + s + "SAVE0" + s + c.slotFile),
              firstLine(result.out));
  }
}

}  // namespace
