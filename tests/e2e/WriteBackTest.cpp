// Writes into the slot and into player.qbn: the backup made before the first write, and
// failed writes, flushes and closes (through the build whose file layer fails on request).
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
  // The backup beside it: the last three characters replaced by "bak" in their letter case.
  std::string bak() const {
    std::string path = dat();
    const bool upper = path.back() >= 'A' && path.back() <= 'Z';
    path.replace(path.size() - 3, 3, upper ? "BAK" : "bak");
    return path;
  }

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
  EXPECT_EQ((std::vector<std::string>{relative(bak()), relative(dat())}), changedNames);
  EXPECT_EQ(original, readFile(bak()));
  Bytes changed = original;
  changed[tree.recordOffset(1) + 72] = 0xF0;
  EXPECT_EQ(changed, readFile(dat()));

  // A run that writes nothing leaves the older backup alone.
  writeFile(bak(), {1, 2, 3});
  EXPECT_EQ(0, run({"-X", "0"}).status);
  EXPECT_EQ((Bytes{1, 2, 3}), readFile(bak()));
}

TEST_F(WriteBackTest, FailedWriteOrCloseRestoresTheFile) {
  const Bytes original = tree.bytes();
  // The backup's own copy closes SAVETREE.DAT once, so the reader's close is the second.
  for (const std::string fault :
       {"write:SAVETREE.DAT", "flush:SAVETREE.DAT", "close:SAVETREE.DAT:2"}) {
    SCOPED_TRACE(fault);
    game.writeSaveTree(0, tree);
    const SkryResult result = run({"-d", "0"}, fault);
    EXPECT_EQ(4, result.status);
    EXPECT_EQ(systemError(dat(), ENOSPC) + dat() + ": put back as it was from " + bak() + "\n",
              result.err);
    EXPECT_EQ(std::string::npos, result.out.find("-- Done."));
    EXPECT_EQ(original, readFile(dat()));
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
