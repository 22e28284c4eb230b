// A slot file with the read-only attribute of Windows (attrib +r): an edit keeps the attribute
// on the new file, as it keeps a POSIX file's mode, and its backups are read-only as the old
// file was. Where the system refuses to replace a read-only file by a rename (Windows; Wine,
// run as root, replaces it), the edit ends with status 4 and one line that names the attribute,
// before anything is changed. POSIX files have no such attribute.
#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/WindowsHeaders.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

SaveTree treeOf(std::int32_t gold) {
  SaveTree tree;
  tree.add(playerRecord("Aldric Vane", "Knight").set8(200, 4).set32(204, gold)).separator();
  return tree;
}

void makeReadOnly(const fs::path& path) {
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

bool readOnly(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string refusal(const std::string& path) {
  return path +
         ": the file has the read-only attribute, which keeps Windows from replacing it; nothing "
         "was changed.\n";
}

TEST(ReadOnlyAttributeTest, TheNewFileAndEveryBackupKeepIt) {
  GameRun run;
  run.game().writeSaveTree(0, treeOf(100));
  const fs::path slot = run.game().slotDirectory(0);
  makeReadOnly(slot / "SAVETREE.DAT");
  SkryResult result = run.run({"-P", "0", "gold", "+5"});
  if (result.status == 4 && result.err == refusal(shownSaveTreePath(run.game(), 0))) {
    GTEST_SKIP() << "this system replaces no read-only file";
  }
  ASSERT_EQ(0, result.status) << result.out << result.err;
  EXPECT_EQ(treeOf(105).bytes(), readFile(slot / "SAVETREE.DAT"));
  EXPECT_EQ(treeOf(100).bytes(), readFile(slot / "SAVETREE.BAK"));
  EXPECT_TRUE(readOnly(slot / "SAVETREE.DAT"));

  // A dry run takes back its read-only new file too.
  const FileSnapshot before = snapshotFiles(run.root());
  EXPECT_EQ(0, run.run({"--dry-run", "-P", "0", "gold", "+5"}).status);
  EXPECT_EQ(before, snapshotFiles(run.root()));

  // Ten edits more: the generations past the newest nine go, read-only as they are.
  for (int edit = 0; edit < 10; ++edit) {
    result = run.run({"-P", "0", "gold", "+1"});
    ASSERT_EQ(0, result.status) << result.err;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(slot)) {
    names.push_back(entry.path().filename().u8string());
    // The history is skry's own record of its edits, not a file of the game's: it stays as
    // skry made it.
    if (names.back() == "SKRY.HIS") continue;
    EXPECT_TRUE(readOnly(entry.path())) << names.back();
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected{
      "SAVETREE.B03", "SAVETREE.B04", "SAVETREE.B05", "SAVETREE.B06", "SAVETREE.B07",
      "SAVETREE.B08", "SAVETREE.B09", "SAVETREE.B10", "SAVETREE.B11", "SAVETREE.BAK",
      "SAVETREE.DAT", "SAVETREE.ORG", "SKRY.HIS"};
  EXPECT_EQ(expected, names);
  EXPECT_EQ(treeOf(115).bytes(), readFile(slot / "SAVETREE.DAT"));
}

// Windows' refusal, which Wine run as root does not make, from the fault hook: the rename that
// asks the system fails with EACCES, as MoveFileEx over a read-only file fails there.
TEST(ReadOnlyAttributeTest, WhereTheSystemRefusesToReplaceItNothingChanges) {
  struct Case {
    const char* what;
    const char* readOnlyFile;
  };
  const Case cases[] = {{"the slot file", "SAVETREE.DAT"}, {"its latest backup", "SAVETREE.BAK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run;
    run.game().writeSaveTree(0, treeOf(100));
    const fs::path slot = run.game().slotDirectory(0);
    writeFile(slot / "SAVETREE.BAK", treeOf(90).bytes());
    makeReadOnly(slot / c.readOnlyFile);
    const FileSnapshot before = snapshotFiles(run.root());
    SkryInvocation invocation;
    invocation.program = SKRY_FAULTS_PATH;
    invocation.environment["SKRY_FAULT"] = "rename:SAVETREE.T??:1:13";
    const SkryResult result = run.run({"-P", "0", "gold", "+5"}, invocation);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ(refusal(shownPath(run.game(), run.game().root() / "SAVE0" / c.readOnlyFile)),
              result.err);
    EXPECT_EQ(std::string::npos, result.out.find("-- Done.")) << result.out;
    EXPECT_EQ(before, snapshotFiles(run.root()));
    EXPECT_TRUE(readOnly(slot / c.readOnlyFile));
  }
}

}  // namespace
#endif
