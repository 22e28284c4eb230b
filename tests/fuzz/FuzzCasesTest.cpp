// Replays every seed of the fuzz targets and every finding kept under tests/fuzz/cases/<target>/
// through the fuzz harness: each must run and pass the harness's checks on the slot files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FaultBytes.h"
#include "harness/FuzzHarness.h"
#include "harness/Seeds.h"

namespace fuzzing {

// The target by its name, as the test names and tests/fuzz/cases have it.
void PrintTo(Target target, std::ostream* out) {
  *out << targetName(target);
}

}  // namespace fuzzing

namespace {

using fuzzing::Target;

class FuzzCasesTest : public testing::TestWithParam<Target> {
 protected:
  void SetUp() override { fuzzing::useFaultBytes(); }
  void TearDown() override { platform::disarmFaults(); }
};

std::string run(Target target, const std::string& bytes) {
  return fuzzing::runInput(target, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size());
}

TEST_P(FuzzCasesTest, SeedsPassTheChecks) {
  const auto seeds = fuzzing::seedInputs(GetParam());
  ASSERT_FALSE(seeds.empty());
  for (const auto& [name, bytes] : seeds) EXPECT_EQ("", run(GetParam(), bytes)) << name;
}

TEST_P(FuzzCasesTest, KeptFindingsPassTheChecks) {
  const std::filesystem::path directory =
      std::filesystem::path(SKRY_FUZZ_CASES) / fuzzing::targetName(GetParam());
  if (!std::filesystem::is_directory(directory)) return;  // none kept for this target
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ("", run(GetParam(), bytes)) << entry.path();
  }
}

TEST(FuzzHarnessTest, TheSoundSlotIsReadWhole) {
  // The harness is only as good as the slot beside the fuzzed files: make sure the run sees
  // its player and finishes.
  const std::string input = std::string("-l\n0");
  EXPECT_EQ("", run(Target::CommandLine, input));
  EXPECT_GT(fuzzing::soundSaveTree().size(), 5000u);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCasesTest,
                         testing::Values(Target::ReadOnly, Target::Editing, Target::SlotFiles,
                                         Target::CommandLine, Target::EditingWithFault),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(fuzzing::targetName(info.param));
                         });

}  // namespace
