// The file-size limit (SIGXFSZ ignored) cuts the writes that grow a file: the backups, the new
// SAVETREE.DAT of guild revocation, player.qbn and the TCL file. Each cut write is reported
// with status 4 and no "-- Done." line, and the slot files stay byte for byte as they were.
#include <gtest/gtest.h>

#include "robustness/RobustSlot.h"

namespace {

using fixture::FileSnapshot;
using fixture::SkryInvocation;
using fixture::SkryResult;
using robustness::RobustSlot;

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::uint64_t limit;    // bytes
  const char* grownFile;  // a file the run grows past the limit, under the directory
  const char* reported;   // the file the error line names: the first write that is cut
};

// The slot's SAVETREE.DAT and SAVEVARS.DAT are each above 8 kB, its Qbn images some 250 bytes.
const Case kCases[] = {
    {"SaveTreeBackupOfRepair", {"-r", "0"}, 4096, "game/SAVE0/SAVETREE.BAK", "SAVETREE.BAK"},
    {"SaveTreeBackupOfControlPanel", {"-d", "0"}, 4096, "game/SAVE0/SAVETREE.BAK", "SAVETREE.BAK"},
    {"SaveTreeBackupOfQuestMutation",
     {"-q", "0", "9=10"},
     4096,
     "game/SAVE0/SAVETREE.BAK",
     "SAVETREE.BAK"},
    {"SaveTreeBackupOfPlayerEdit",
     {"-p", "0", "gold", "+100"},
     4096,
     "game/SAVE0/SAVETREE.BAK",
     "SAVETREE.BAK"},
    {"SaveVarsBackupOfDaedraReset", {"-R", "0"}, 4096, "game/SAVE0/SAVEVARS.BAK", "SAVEVARS.BAK"},
    // Guild revocation writes its new SAVETREE.DAT whole before it makes any backup.
    {"NewSaveTreeOfGuildRevocation",
     {"-gdfkmtu", "0"},
     4096,
     "game/SAVE0/SAVETREE.DAT",
     "SAVETREE.NEW"},
    {"PlayerQbn", {"-Q", "0"}, 100, "player.qbn", "player.qbn"},
    {"TclFile", {"-tout.tcl", "0"}, 1000, "out.tcl", "out.tcl"},
};

class FileSizeLimitTest : public testing::TestWithParam<Case> {};

TEST_P(FileSizeLimitTest, CutWriteIsReportedAndTheSlotStaysAsItWas) {
  const Case& c = GetParam();
  {
    // Without the limit the run grows the file past it; else there is nothing to cut yet.
    RobustSlot clean;
    const SkryResult result = clean.run(c.arguments);
    ASSERT_EQ(0, result.status) << result.out << result.err;
    const FileSnapshot after = clean.snapshot();
    const auto grown = after.find(c.grownFile);
    if (grown == after.end() || grown->second.size() <= c.limit) {
      GTEST_SKIP() << "the run does not write " << c.grownFile << " past the limit yet";
    }
  }
  RobustSlot slot;
  const FileSnapshot before = slot.snapshot();
  SkryInvocation invocation;
  invocation.fileSizeLimit = c.limit;
  const SkryResult result = slot.run(c.arguments, invocation);
  EXPECT_EQ(4, result.status) << result.out << result.err;
  EXPECT_NE(std::string::npos, result.err.find(std::string(c.reported) + "(27) File too large"))
      << result.err;
  EXPECT_EQ(std::string::npos, result.out.find("-- Done.")) << result.out;
  // The slot files as they were; the grown file is gone or cut, any other file is new only
  // when it is a backup holding its file as it was.
  const FileSnapshot after = slot.snapshot();
  for (const auto& [path, bytes] : before) {
    ASSERT_TRUE(after.count(path)) << path;
    EXPECT_EQ(bytes, after.at(path)) << path;
  }
  for (const auto& [path, bytes] : after) {
    if (before.count(path) || path == c.grownFile) continue;
    const std::string original = path.substr(0, path.size() - 3) + "DAT";
    ASSERT_TRUE(path.size() > 4 && path.compare(path.size() - 4, 4, ".BAK") == 0) << path;
    ASSERT_TRUE(before.count(original)) << path;
    EXPECT_EQ(before.at(original), bytes) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, FileSizeLimitTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
