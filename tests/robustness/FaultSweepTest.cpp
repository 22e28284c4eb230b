// Every open, write, flush, sync, close, rename, link and unlink that an editing run makes is
// failed in turn, one per run (the fault hook of the test build). The slot holds earlier
// backups. After each failed run and the next run on the slot (which finishes or rolls back
// what the failed one left), the slot directory must be byte for byte either as it was before
// the run or as a run without the failure leaves it: both slot files old or both new, every
// earlier backup generation intact, no new file, journal or lock left. A run that ends with
// status 4 says why; one that ends with status 0 made its whole edit.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/Run.h"
#include "harness/FuzzHarness.h"
#include "platform/Environment.h"
#include "platform/FaultInjection.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"
#include "support/TestText.h"

namespace {

using platform::FaultKind;

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;
  const char* pairFile = nullptr;  // the content of "pairs"
};
void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << "skry " << fixture::commandLine(scenario.arguments);
  if (scenario.pairFile != nullptr) *out << ", pairs " << testing::PrintToString(scenario.pairFile);
}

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
    case FaultKind::Link:
      return "link";
    case FaultKind::Unlink:
      return "unlink";
  }
  return "";
}

// The protocol's new files have names of their own in each run ("SAVETREE.T3F"): a fault
// names them all ("SAVETREE.T??").
std::string faultName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() != dot + 4 || name[dot + 1] != 'T') return name;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (!hex(name[dot + 2]) || !hex(name[dot + 3])) return name;
  return name.substr(0, dot + 2) + "??";
}

struct RunResult {
  int status;
  std::string out, err;
};

class FaultSweepTest : public testing::TestWithParam<Scenario> {
 protected:
  // The runs are made in this process, in the directory (where "-Q" writes player.qbn).
  FaultSweepTest()
      : game_(temp_.path() / "game"), workingDirectory_(std::filesystem::current_path()) {
    std::filesystem::current_path(temp_.path());
  }
  void TearDown() override {
    platform::disarmFaults();
    platform::recordFaultCalls(false);
    std::filesystem::current_path(workingDirectory_);
  }

  // The slot with sound files and the backups of an earlier edit of each file: of
  // SAVETREE.DAT by a run, of SAVEVARS.DAT as an earlier build left them.
  void reset() {
    std::filesystem::remove_all(game_.root());
    fixture::writeFile(game_.saveTreePath(0), bytesOf(fuzzing::soundSaveTree()));
    fixture::writeFile(game_.saveVarsPath(0), bytesOf(fuzzing::soundSaveVars()));
    fixture::writeFile(game_.spellsPath(), bytesOf(fuzzing::soundSpells()));
    if (GetParam().pairFile != nullptr) {
      fixture::writeFile(temp_.path() / "pairs", bytesOf(GetParam().pairFile));
    }
    ASSERT_EQ(0, run({"-p", "0", "gold", "+7"}).status);
    std::string earlierVars = fuzzing::soundSaveVars();
    earlierVars.back() = static_cast<char>(earlierVars.back() ^ 0x5A);
    for (const char* backup : {"SAVEVARS.BAK", "SAVEVARS.B01", "SAVEVARS.ORG"}) {
      fixture::writeFile(game_.slotDirectory(0) / backup, bytesOf(earlierVars));
    }
  }

  RunResult run(std::vector<std::string> arguments) {
    for (std::string& argument : arguments) {
      if (argument == "@pairs") argument = "@" + (temp_.path() / "pairs").string();
    }
    std::ostringstream out, err;
    const platform::FixedEnvironment environment({{"SKRY", game_.root().string()}});
    // The status as the process exits with it.
    const int status = static_cast<int>(cli::Run(out, err, environment).execute(arguments));
    return RunResult{status, out.str(), err.str()};
  }

  fixture::FileSnapshot snapshot() const { return fixture::snapshotFiles(game_.root()); }

  static fixture::Bytes bytesOf(const std::string& text) {
    return fixture::Bytes(text.begin(), text.end());
  }

  fixture::TempDir temp_;
  fixture::GameDirectory game_;
  std::filesystem::path workingDirectory_;
};

TEST_P(FaultSweepTest, EveryFailedCallLeavesTheSlotOldOrNewWithItsBackups) {
  const std::vector<std::string>& arguments = GetParam().arguments;
  reset();
  const fixture::FileSnapshot before = snapshot();
  platform::recordFaultCalls(true);
  const RunResult clean = run(arguments);
  const std::vector<platform::FaultCall> calls = platform::recordedFaultCalls();
  platform::recordFaultCalls(false);
  ASSERT_EQ(0, clean.status) << clean.out << clean.err;
  const fixture::FileSnapshot after = snapshot();

  // The files that the run writes, and every call that changes a directory or syncs. Files the
  // run only reads, and the closes of streams that only read, are left out: failing them is
  // no write failure (a missing spell list, an unopenable slot file have tests of their own).
  std::set<std::string> written;
  for (const platform::FaultCall& call : calls) {
    if (call.kind == FaultKind::Write) written.insert(faultName(call.name));
  }
  std::map<std::pair<FaultKind, std::string>, unsigned> seen;
  std::size_t cases = 0;
  for (const platform::FaultCall& call : calls) {
    const std::string name = faultName(call.name);
    const unsigned nth = ++seen[{call.kind, name}];
    const bool changesNames = call.kind == FaultKind::Rename || call.kind == FaultKind::Link ||
                              call.kind == FaultKind::Unlink || call.kind == FaultKind::Sync;
    if (!call.writing || (!changesNames && written.count(name) == 0)) continue;
    const std::string fault =
        std::string(kindName(call.kind)) + ":" + name + ":" + std::to_string(nth);
    SCOPED_TRACE(fault);
    ++cases;
    reset();
    platform::armFault(call.kind, name, nth);
    const RunResult failed = run(arguments);
    platform::disarmFaults();
    const RunResult next = run({"-l", "0"});
    EXPECT_EQ(0, next.status) << next.err;
    const fixture::FileSnapshot now = snapshot();
    const bool old = now == before;
    EXPECT_TRUE(old || now == after)
        << fixture::changedFiles(after, now).size() << " files differ from the edit's result";
    if (failed.status == 0) {
      EXPECT_EQ(after, now) << "a run with status 0 made its whole edit";
      EXPECT_NE(std::string::npos, failed.out.find("-- Done.\n"));
    } else {
      EXPECT_EQ(4, failed.status) << failed.out << failed.err;
      EXPECT_NE(std::string::npos, failed.err.find("(28) ")) << failed.err;
      EXPECT_EQ(std::string::npos, failed.out.find("-- Done.\n"));
    }
  }
  std::cout << "[ fault cases ] " << cases << '\n';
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
