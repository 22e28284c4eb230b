// Every open, write, flush, close and rename that an editing run makes is failed in turn, one
// per run (the fault hook of the test build): each failure must be reported, end the run with
// status 4 and no "-- Done." line, and leave SAVETREE.DAT and SAVEVARS.DAT byte for byte as
// they were, with no stray file in the slot directory (the fuzz harness checks all of that).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harness/FuzzHarness.h"
#include "platform/FaultInjection.h"

namespace {

using platform::FaultKind;

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;
  const char* pairFile = nullptr;  // the content of "pairs"
};

const char* kindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::Open:
      return "open";
    case FaultKind::Write:
      return "write";
    case FaultKind::Flush:
      return "flush";
    case FaultKind::Sync:
      return "sync";
    case FaultKind::Close:
      return "close";
    case FaultKind::Rename:
      return "rename";
  }
  return "";
}

fuzzing::RunPlan planOf(const Scenario& scenario) {
  fuzzing::RunPlan plan;
  plan.arguments = scenario.arguments;
  plan.saveTree = fuzzing::soundSaveTree();
  plan.saveVars = fuzzing::soundSaveVars();
  plan.spells = fuzzing::soundSpells();
  if (scenario.pairFile != nullptr) plan.pairFile = scenario.pairFile;
  return plan;
}

class FaultSweepTest : public testing::TestWithParam<Scenario> {
 protected:
  void TearDown() override {
    platform::disarmFaults();
    platform::recordFaultCalls(false);
  }
};

TEST_P(FaultSweepTest, EveryFailedCallIsReportedAndLeavesTheSlotAsItWas) {
  const fuzzing::RunPlan plan = planOf(GetParam());
  platform::disarmFaults();
  platform::recordFaultCalls(true);
  const fuzzing::CheckedRun clean = fuzzing::runChecked(plan);
  const std::vector<platform::FaultCall> calls = platform::recordedFaultCalls();
  platform::recordFaultCalls(false);
  ASSERT_EQ(0, clean.status) << clean.out << clean.err;
  ASSERT_EQ("", clean.finding);
  std::set<std::string> written;
  for (const platform::FaultCall& call : calls) {
    if (call.kind == FaultKind::Write) written.insert(call.name);
  }
  if (written.empty()) GTEST_SKIP() << "this run writes nothing yet: " << clean.out;

  // Files the run only reads, and the closes of streams that only read, are left out: failing
  // them is no write failure (a missing spell list, an unopenable slot file have tests of
  // their own).
  std::map<std::pair<FaultKind, std::string>, unsigned> seen;
  for (const platform::FaultCall& call : calls) {
    const unsigned nth = ++seen[{call.kind, call.name}];
    if (written.count(call.name) == 0 || !call.writing) continue;
    const std::string fault =
        std::string(kindName(call.kind)) + ":" + call.name + ":" + std::to_string(nth);
    platform::armFault(call.kind, call.name, nth);
    const fuzzing::CheckedRun run = fuzzing::runChecked(plan);
    platform::disarmFaults();
    EXPECT_EQ("", run.finding) << fault;
    // A slot file that cannot be opened at all ends the run with status 3 before anything is
    // written; every other failure with status 4.
    if (call.kind == FaultKind::Open && (run.status == 3 || run.status == 4)) continue;
    EXPECT_EQ(4, run.status) << fault << "\n" << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find("(28) ")) << fault << "\n" << run.err;
  }
}

const Scenario kScenarios[] = {
    {"PlayerRecord", {"-p", "0", "gold", "+100", "level", "5"}},
    {"PlayerRecordFromPairFile", {"-p", "0", "@pairs"}, "gold +100\nlevel 5\n"},
    {"PlayerRecordKeepingTheDagger", {"-P", "0", "gold", "1"}},
    {"PlayerRecordReversed", {"-u", "0", "gold", "+100"}},
    {"InWalkRepair", {"-r", "0"}},
    {"InWalkControlPanel", {"-d", "0"}},
    {"QuestRecords", {"-q", "0", "9=10"}},
    {"QbnExtraction", {"-Q", "0"}},
    {"GuildRevocation", {"-gdfkmtu", "0"}},
    {"GuildRevocationOfOneGroup", {"-gf", "0"}},
    {"DaedraReset", {"-R", "0"}},
};

INSTANTIATE_TEST_SUITE_P(EditingRuns, FaultSweepTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
