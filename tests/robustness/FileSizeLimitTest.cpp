// The file-size limit (SIGXFSZ ignored) cuts the writes that grow a file: the new slot file
// that every edit writes beside the old one, player.qbn and the TCL file. Each cut write is
// reported with status 4 and no "-- Done." line, and the slot stays byte for byte as it was,
// with no new file.
#include <gtest/gtest.h>

#include "robustness/RobustSlot.h"
#include "support/TestText.h"

namespace {

using fixture::FileSnapshot;
using fixture::SkryInvocation;
using fixture::SkryResult;
using robustness::RobustSlot;

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::uint64_t limit;    // bytes
  const char* grownFile;  // a file the run writes past the limit, under the directory
  const char* reported;   // the file the error line names: the first write that is cut
};
void PrintTo(const Case& c, std::ostream* out) {
  *out << "skry " << fixture::commandLine(c.arguments) << ", files up to " << c.limit
       << " bytes: " << c.grownFile << " is cut";
}

// The slot's SAVETREE.DAT and SAVEVARS.DAT are each above 8 kB, its Qbn images some 250 bytes.
// An edit writes the new slot file whole (a copy of the old one, changed), so its first write
// passes the limit; the backups are second names of the old files, which grow nothing.
const Case kCases[] = {
    {"NewSaveTreeOfRepair", {"-r", "0"}, 4096, "game/SAVE0/SAVETREE.DAT", "SAVETREE.DAT"},
    {"NewSaveTreeOfControlPanel", {"-d", "0"}, 4096, "game/SAVE0/SAVETREE.DAT", "SAVETREE.DAT"},
    {"NewSaveTreeOfQuestMutation",
     {"-q", "0", "9=10"},
     4096,
     "game/SAVE0/SAVETREE.DAT",
     "SAVETREE.DAT"},
    {"NewSaveTreeOfPlayerEdit",
     {"-p", "0", "gold", "+100"},
     4096,
     "game/SAVE0/SAVETREE.DAT",
     "SAVETREE.DAT"},
    {"NewSaveVarsOfDaedraReset", {"-R", "0"}, 4096, "game/SAVE0/SAVEVARS.DAT", "SAVEVARS.DAT"},
    {"NewSaveTreeOfGuildRevocation",
     {"-gdfkmtu", "0"},
     4096,
     "game/SAVE0/SAVETREE.DAT",
     "SAVETREE.DAT"},
    {"PlayerQbn", {"-Q", "0"}, 100, "player.qbn", "player.qbn"},
    {"TclFile", {"-tout.tcl", "0"}, 1000, "out.tcl", "out.tcl"},
};

class FileSizeLimitTest : public testing::TestWithParam<Case> {};

TEST_P(FileSizeLimitTest, CutWriteIsReportedAndTheSlotStaysAsItWas) {
  const Case& c = GetParam();
  {
    // Without the limit the run writes the file past it.
    RobustSlot clean;
    const FileSnapshot before = clean.snapshot();
    const SkryResult result = clean.run(c.arguments);
    ASSERT_EQ(0, result.status) << result.out << result.err;
    const FileSnapshot after = clean.snapshot();
    const auto grown = after.find(c.grownFile);
    ASSERT_TRUE(grown != after.end()) << c.grownFile;
    EXPECT_GT(grown->second.size(), c.limit);
    EXPECT_TRUE(before.count(c.grownFile) == 0 || before.at(c.grownFile) != grown->second);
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
  // Every file as it was and nothing new, but for an output file of the run's own, cut.
  FileSnapshot after = slot.snapshot();
  if (before.count(c.grownFile) == 0) after.erase(c.grownFile);
  EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Writes, FileSizeLimitTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
