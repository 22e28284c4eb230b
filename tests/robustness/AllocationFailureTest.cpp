// Every allocation that a run makes is failed in turn, one per run, in-process: a failure the
// run does not handle where it happens (the record buffer of the walk has its own message)
// ends it at its one exit point with the error line of "skry" and status 1, no "-- Done."
// line, and SAVETREE.DAT and SAVEVARS.DAT byte for byte as they were, with no stray file in
// the slot directory. Nothing may end the process (an exception out of a destructor, say).
// Most slots are spelled as skry composes the names (save0/savetree.dat), which keeps the
// number of allocations small; the editing runs marked so spell them as the game does
// (SAVE0/SAVETREE.DAT), so that they look names up in directory listings as well.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/WindowsHeaders.h"
#endif

#include "cli/Run.h"
#include "harness/FuzzHarness.h"
#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "robustness/RobustSlot.h"
#include "support/FailingAllocation.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"
#include "support/TestText.h"

using namespace cli;

namespace {

using fixture::Bytes;
using fixture::bytesOf;

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;  // "@pairs" and "-tsheet.tcl" name files of the directory
  const char* pairFile = nullptr;
  fixture::Letters letters = fixture::Letters::Lower;
};
void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << "skry " << fixture::commandLine(scenario.arguments);
  if (scenario.pairFile != nullptr) *out << ", pairs " << testing::PrintToString(scenario.pairFile);
  *out << (scenario.letters == fixture::Letters::Lower ? ", save0/savetree.dat"
                                                       : ", SAVE0/SAVETREE.DAT");
}

// The sound slot files of the fuzz harness, spelled as the scenario asks, and its pair file.
class SoundSlot : public robustness::RobustSlot {
 public:
  explicit SoundSlot(const Scenario& scenario) : RobustSlot(scenario.letters), scenario_(scenario) {
    if (scenario.pairFile != nullptr) {
      fixture::writeFile(root() / "pairs", bytesOf(scenario.pairFile));
    }
  }

  std::vector<std::string> arguments() const {
    std::vector<std::string> arguments = scenario_.arguments;
    for (std::string& argument : arguments) {
      if (argument == "@pairs") argument = "@" + (root() / "pairs").string();
      if (argument == "-tsheet.tcl") argument = "-t" + (root() / "sheet.tcl").string();
    }
    return arguments;
  }

  /// text with the directory's path (different for each run) as "<root>".
  std::string withoutRoot(std::string text) const {
    const std::string path = root().string();
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
      text.replace(at, path.size(), "<root>");
    }
    return text;
  }

 private:
  const Scenario& scenario_;
};

// An output stream over a buffer made beforehand, as standard output is (a stream that grew
// as it went would fail to grow, and report a failed write instead).
class FixedStream : public std::ostream {
 public:
  FixedStream() : std::ostream(&buffer_) {}
  std::string text() const { return buffer_.text(); }

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer() : bytes_(std::size_t{1} << 20, '\0') { setp(&bytes_[0], &bytes_[0] + bytes_.size()); }
    std::string text() const { return std::string(pbase(), pptr()); }

   private:
    std::string bytes_;
  };
  Buffer buffer_;
};

struct Outcome {
  int status = 0;
  std::string out, err;
  unsigned long allocations = 0;  // made by the run
};

// One run of skry in this process, with the allocation numbered failAt failed (0: none).
Outcome runFailing(const SoundSlot& slot, unsigned long failAt) {
  FixedStream out, err;
  const platform::FixedEnvironment environment(
      std::map<std::string, std::string>{{"SKRY", slot.game().skry()}});
  // The command line as main hands it on, made before the count starts: the run's copy of it
  // is counted too.
  std::vector<std::string> arguments = slot.arguments();
  arguments.insert(arguments.begin(), "skry");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  Outcome outcome;
  fixture::failAllocation(failAt);
  outcome.status = static_cast<int>(
      Run(out, err, environment).execute(static_cast<int>(argv.size()), argv.data()));
  outcome.allocations = fixture::stopFailingAllocations();
  outcome.out = slot.withoutRoot(out.text());
  outcome.err = slot.withoutRoot(err.text());
  return outcome;
}

// The files this process holds open (its handles on Windows): a failed run lets go of every
// one, or no one could remove or rename them there.
std::size_t openDescriptors() {
#ifdef _WIN32
  DWORD count = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &count) ? count : 0;
#else
  std::size_t count = 0;
#ifdef __linux__
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
#endif
  return count;
#endif
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class AllocationFailureTest : public testing::TestWithParam<Scenario> {};

TEST_P(AllocationFailureTest, EveryFailedAllocationIsCaughtAndWritesNothing) {
  const Scenario& scenario = GetParam();
  const std::string outOfMemory =
      "skry(" + std::to_string(ENOMEM) + ") " + platform::errorMessage(ENOMEM) + "\n";
  Outcome clean;
  {
    const SoundSlot slot(scenario);
    clean = runFailing(slot, 0);
    ASSERT_EQ(0, clean.status) << clean.out << clean.err;
  }
  const unsigned long total = clean.allocations;
  ASSERT_GT(total, 0u);
  for (unsigned long failAt = 1; failAt <= total; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(total));
    const SoundSlot slot(scenario);
    const fixture::FileSnapshot before = slot.snapshot();
    const std::size_t openBefore = openDescriptors();
    const Outcome run = runFailing(slot, failAt);
    EXPECT_EQ(openBefore, openDescriptors()) << run.out << run.err;
    const fixture::FileSnapshot after = slot.snapshot();
    const bool done = endsWith(run.out, "-- Done.\n");
    // A request that the library may do without (a buffer that would have been shrunk).
    if (run.status == 0 && run.out == clean.out && run.err == clean.err) continue;
    if (run.err.find("chunk: new char[") != std::string::npos) {
      // The walk ended at a record it could not hold and the run went on with the rest (an
      // edit of the player then finds none: status 1).
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.out << run.err;
    } else if (endsWith(run.out, "-- factionSet is nil.\n")) {
      EXPECT_EQ(1, run.status);  // the faction records could not be had
    } else {
      EXPECT_EQ(1, run.status) << run.out << run.err;
      EXPECT_FALSE(done) << run.out;
      EXPECT_TRUE(endsWith(run.err, outOfMemory)) << run.err;
    }
    if (run.status == 0) continue;
    for (const std::filesystem::path& path :
         {slot.game().saveTreePath(0), slot.game().saveVarsPath(0)}) {
      const std::string key = fixture::snapshotKey(slot.key(path));
      EXPECT_EQ(before.at(key), after.at(key)) << path;
    }
    // Nothing new but the backups (the file as it was) and the TCL file.
    for (const auto& entry : after) {
      const std::string& name = entry.first;
      if (before.count(name) != 0 || endsWith(name, "sheet.tcl")) continue;
      std::string upper = name;
      for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      if (endsWith(upper, "SAVETREE.BAK")) {
        EXPECT_EQ(before.at(fixture::snapshotKey(slot.key(slot.game().saveTreePath(0)))),
                  entry.second);
      } else if (endsWith(upper, "SAVEVARS.BAK")) {
        EXPECT_EQ(before.at(fixture::snapshotKey(slot.key(slot.game().saveVarsPath(0)))),
                  entry.second);
      } else {
        ADD_FAILURE() << "a stray file " << name;
      }
    }
  }
}

const Scenario kScenarios[] = {
    {"Sheet", {"0"}},
    {"SheetAsTcl", {"-tsheet.tcl", "0"}},
    {"Diagnostics", {"-X", "0"}},
    {"AllItems", {"-I", "0"}},
    {"Dump", {"-x", "0", "1", "2", "3"}},
    {"QuestItems", {"-q", "0"}},
    {"PlayerRecord", {"-p", "0", "gold", "+100", "level", "5"}, nullptr, fixture::Letters::Upper},
    {"PlayerRecordFromPairFile", {"-p", "0", "@pairs"}, "-- more\ngold +100\nlevel 5\n"},
    {"Repair", {"-r", "0"}},
    {"ControlPanel", {"-d", "0"}},
    {"QuestRecords", {"-q", "0", "9=10"}},
    {"GuildRevocation", {"-gdfkmtu", "0"}, nullptr, fixture::Letters::Upper},
    {"DaedraReset", {"-R", "0"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, AllocationFailureTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
