// SAVEVARS.DAT and SPELLS.STD missing, or not readable as files (a directory in their place).
// Without SAVEVARS.DAT every run that needs the factions ends with status 3, the error
// reported and nothing written; the spell list is optional: without it the reports and the
// repair go on with the built-in effect names.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/Paths.h"
#include "robustness/RobustSlot.h"

namespace {

namespace fs = std::filesystem;
using fixture::FileSnapshot;
using fixture::SkryResult;
using robustness::RobustSlot;

enum class Damage { Missing, Directory };
void PrintTo(Damage damage, std::ostream* out) {
  *out << (damage == Damage::Missing ? "the files missing" : "a directory in place of each");
}

void damage(const fs::path& path, Damage how) {
  fs::remove(path);
  if (how == Damage::Directory) fs::create_directories(path);
}

class MissingSlotFilesTest : public testing::TestWithParam<Damage> {};

TEST_P(MissingSlotFilesTest, RunsThatNeedTheFactionsEndWithStatus3) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-l", "0"}, {"0"}, {"-R", "0"}, {"-gdfkmtu", "0"}}) {
    SCOPED_TRACE(arguments[0]);
    RobustSlot slot;
    damage(slot.game().saveVarsPath(0), GetParam());
    const FileSnapshot before = slot.snapshot();
    const SkryResult result = slot.run(arguments);
    EXPECT_EQ(3, result.status) << result.out << result.err;
    // The path as composed when the file is missing (no spelling on disk to match), else
    // as found.
    std::string err = result.err;
    for (char& c : err) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string name = std::string("save0") + platform::pathSeparator() + "savevars.dat(";
    EXPECT_NE(std::string::npos, err.find(name)) << result.err;
    EXPECT_EQ(std::string::npos, result.out.find("-- Done."));
    EXPECT_EQ(before, slot.snapshot());
  }
}

TEST_P(MissingSlotFilesTest, RunsWithoutTheFactionsDoNotNeedThem) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-i", "0"}, {"-X", "0"}, {"-d", "0"}}) {
    SCOPED_TRACE(arguments[0]);
    RobustSlot slot;
    damage(slot.game().saveVarsPath(0), GetParam());
    const SkryResult result = slot.run(arguments);
    EXPECT_EQ(0, result.status) << result.out << result.err;
    EXPECT_EQ("", result.err);
  }
}

TEST_P(MissingSlotFilesTest, WithoutTheSpellListTheBuiltInNamesServe) {
  RobustSlot listing;
  damage(listing.game().spellsPath(), GetParam());
  const SkryResult listed = listing.run({"-i", "0"});
  EXPECT_EQ(0, listed.status) << listed.err;
  EXPECT_EQ("", listed.err);
  // The unidentified potion's effect 0x0027 has the built-in name.
  EXPECT_NE(std::string::npos, listed.out.find("(Detect magic)")) << listed.out;

  RobustSlot repair;
  damage(repair.game().spellsPath(), GetParam());
  const SkryResult repaired = repair.run({"-r", "0"});
  EXPECT_EQ(0, repaired.status) << repaired.err;
  EXPECT_EQ("", repaired.err);
  const fixture::Bytes tree = fixture::readFile(repair.game().saveTreePath(0));
  const std::string text(tree.begin(), tree.end());
  EXPECT_NE(std::string::npos, text.find(std::string("Detect magic\0", 13)));
  EXPECT_EQ(std::string::npos, text.find("Unknown Powers"));
}

INSTANTIATE_TEST_SUITE_P(Damages, MissingSlotFilesTest,
                         testing::Values(Damage::Missing, Damage::Directory),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return std::string(info.param == Damage::Missing ? "Missing"
                                                                            : "Directory");
                         });

}  // namespace
