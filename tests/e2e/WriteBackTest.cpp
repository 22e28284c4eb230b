// Writes into the slot and into player.qbn: the backups kept by an edit, and failed writes,
// syncs and closes (through the build whose file layer fails on request).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/ErrorReport.h"
#include "platform/Paths.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace {

using namespace fixture;

std::string systemError(const std::string& name, int error) {
  return name + "(" + std::to_string(error) + ") " + platform::errorMessage(error) + "\n";
}

class WriteBackTest : public ::testing::Test {
 protected:
  WriteBackTest() : game(temp.path() / "game") {
    tree.add(Record(0x20, 50)).add(controlPanelRecord(0x17, 0x40)).add(qbnImageRecord(0x31, 2));
    tree.add(Record(0x20, 60));
    game.writeSaveTree(0, tree);
  }

  SkryResult run(const std::vector<std::string>& arguments, const std::string& fault = "") {
    SkryInvocation invocation;
    invocation.arguments = arguments;
    invocation.skry = game.skry();
    invocation.workingDirectory = temp.path();
    if (!fault.empty()) {
      invocation.program = SKRY_FAULTS_PATH;
      invocation.environment["SKRY_FAULT"] = fault;
    }
    return runSkry(invocation);
  }

  std::string dat() const { return shownSaveTreePath(game, 0); }
  // A backup beside it: the last three characters replaced by extension in their letter case.
  std::string sibling(std::string extension) const {
    std::string path = dat();
    const bool upper = path.back() >= 'A' && path.back() <= 'Z';
    if (upper) {
      for (char& c : extension) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    path.replace(path.size() - 3, 3, extension);
    return path;
  }
  std::string bak() const { return sibling("bak"); }

  TempDir temp;
  GameDirectory game;
  SaveTree tree;
};

TEST_F(WriteBackTest, FirstWriteKeepsTheFileAsItWas) {
  const Bytes original = tree.bytes();
  const FileSnapshot before = snapshotFiles(temp.path());
  const SkryResult result = run({"-d", "0"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  // Named as on disk; where the file system ignores case, compared without it.
  const auto folded = [&](std::string path) {
    if (platform::fileNamesIgnoreCase()) {
      for (char& c : path) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return path;
  };
  const auto relative = [&](const std::string& path) {
    return folded(std::filesystem::path(path).lexically_relative(temp.path()).generic_string());
  };
  std::vector<std::string> changedNames;
  for (const std::string& path : changedFiles(before, snapshotFiles(temp.path()))) {
    changedNames.push_back(folded(path));
  }
  std::sort(changedNames.begin(), changedNames.end());
  // The file as it was is the newest backup, the first numbered generation and the oldest
  // state of the slot; the slot's history records the edit.
  EXPECT_EQ(
      (std::vector<std::string>{
          relative(sibling("b01")), relative(bak()), relative(dat()), relative(sibling("org")),
          relative((std::filesystem::path(dat()).parent_path() / "SKRY.HIS").string())}),
      changedNames);
  for (const std::string& backup : {bak(), sibling("b01"), sibling("org")}) {
    EXPECT_EQ(original, readFile(backup)) << backup;
  }
  Bytes changed = original;
  changed[tree.recordOffset(1) + 72] = 0xF0;
  EXPECT_EQ(changed, readFile(dat()));

  // A run that writes nothing leaves the older backup alone.
  writeFile(bak(), {1, 2, 3});
  EXPECT_EQ(0, run({"-X", "0"}).status);
  EXPECT_EQ((Bytes{1, 2, 3}), readFile(bak()));
}

// The edit goes into a new file beside SAVETREE.DAT (SAVETREE.T?? in test builds' names), so a
// failure of it, or of the close of the file that was read, changes nothing at all.
TEST_F(WriteBackTest, FailedWriteSyncOrCloseChangesNothing) {
  for (const std::string fault :
       {"write:SAVETREE.T??", "sync:SAVETREE.T??", "close:SAVETREE.T??", "close:SAVETREE.DAT"}) {
    SCOPED_TRACE(fault);
    game.writeSaveTree(0, tree);
    const FileSnapshot before = snapshotFiles(temp.path());
    const SkryResult result = run({"-d", "0"}, fault);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ(systemError(dat(), ENOSPC), result.err);
    EXPECT_EQ(std::string::npos, result.out.find("-- Done."));
    EXPECT_EQ(before, snapshotFiles(temp.path()));
  }
}

TEST_F(WriteBackTest, FailedPlayerQbnEndsTheRun) {
  for (const std::string fault : {"write:player.qbn", "flush:player.qbn", "close:player.qbn"}) {
    SCOPED_TRACE(fault);
    const SkryResult result = run({"-Q", "0"}, fault);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ(systemError("player.qbn", ENOSPC), result.err);
    EXPECT_EQ("-- Using slot 0 `" + dat() + "' for input.\n", result.out);
  }
}

}  // namespace
