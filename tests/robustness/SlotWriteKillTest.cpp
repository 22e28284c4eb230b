// An edit killed at each system call of its run, by strace: after the next run's recovery the
// slot is as it was or as the edit left it, every backup generation is whole, no backup is a
// second name of a slot file, and nothing but the slot's own names has changed. First the
// protocol on its own (a stand-in run that changes both files, or puts a generation back), then
// each editing option of skry; each also on generations numbered up to 99, which the edit
// renumbers and prunes, and with a commit made to fail, whose rollback is cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "harness/FuzzHarness.h"
#include "robustness/KillStates.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"
#include "support/TestText.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FileSnapshot;
using robustness::SlotStates;

const fs::path kStrace = "/usr/bin/strace";

// LeakSanitizer refuses to run under ptrace, which strace is: the sanitizer builds run the
// traced programs without it.
void withoutLeakCheck(fixture::SkryInvocation& invocation) {
  const char* options = std::getenv("ASAN_OPTIONS");
  invocation.environment["ASAN_OPTIONS"] =
      std::string(options != nullptr ? options : "") + ":detect_leaks=0";
}
// The calls that make, write, sync, rename, link and remove files, and take the lock.
const char* const kCalls[] = {"openat", "write",  "pwrite64", "copy_file_range", "sync_file_range",
                              "fsync",  "fchmod", "fchown",   "close",           "rename",
                              "linkat", "unlink", "flock"};
// The calls of renumbering, pruning and taking back: every one of them is a kill point.
const std::set<std::string> kGenerationCalls = {"rename", "linkat", "unlink"};
// Kill points per call: all of them when there are no more, else this many spread evenly.
constexpr std::size_t kPointsPerCall = 32;
// The commit's first rename (the first one puts SAVETREE.BAK in place), made to fail.
const char* const kFailedCommit = "rename:SAVETREE.T??:2";

Bytes pattern(std::size_t size, unsigned seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) >> 3);
  return bytes;
}

// The calls of one kind that a traced run made, from strace's log.
std::size_t callsIn(const fs::path& log, const std::string& call) {
  std::size_t count = 0;
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(call + "(", 0) == 0) ++count;
  }
  return count;
}

// The kill points of count calls: all of them up to points, else points spread evenly.
std::vector<std::size_t> killPoints(std::size_t count, std::size_t points) {
  std::vector<std::size_t> whens;
  for (std::size_t i = 0; i < std::min(count, points); ++i) {
    whens.push_back(count <= points ? i + 1 : 1 + i * (count - 1) / (points - 1));
  }
  return whens;
}

void copyTree(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// The tree again under to, each file a second name of the one in from: the files keep their
// identities (inode, size and modification time), as a slot that was never copied. A run never
// writes a file in place, so what it does under to leaves from as it was.
void linkTree(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to,
           fs::copy_options::recursive | fs::copy_options::create_hard_links |
               fs::copy_options::copy_symlinks);
}

// The states that a run on before may leave: before and after, and, where the run renumbers
// generations up to 99, before renumbered and after unpruned.
SlotStates statesOf(const FileSnapshot& before, const FileSnapshot& after, bool at99) {
  SlotStates states;
  states.add("old", before, true);
  if (at99) states.add("old, renumbered", robustness::renumbered(before, -90), true);
  states.add("new", after, false);
  if (at99) {
    states.add("new, not pruned", robustness::unpruned(after, robustness::renumbered(before, -90)),
               false);
  }
  return states;
}

struct Protocol {
  const char* name;
  bool at99;          // on generations numbered up to 99
  bool undo;          // puts the newest generation back
  const char* fault;  // SKRY_FAULT of the run: its commit fails
};
void PrintTo(const Protocol& protocol, std::ostream* out) {
  *out << (protocol.undo ? "an undo" : "an edit of both files")
       << (protocol.at99 ? " on generations up to 99" : "");
  if (protocol.fault != nullptr)
    *out << ", its commit failed (SKRY_FAULT=" << protocol.fault << ")";
}

class SlotWriteKillTest : public testing::TestWithParam<Protocol> {};

TEST_P(SlotWriteKillTest, AKilledEditLeavesBothFilesOldOrBothNew) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
  const Protocol& protocol = GetParam();
  fixture::TempDir temp;
  const fs::path original = temp.path() / "original";
  const fs::path game = temp.path() / "game";
  const fs::path slot = game / "SAVE0";
  fixture::writeFile(original / "SAVE0" / "SAVETREE.DAT", pattern(std::size_t(1) << 20, 1));
  fixture::writeFile(original / "SAVE0" / "SAVEVARS.DAT", pattern(std::size_t(1) << 16, 2));
  fixture::writeFile(original / "SAVE0" / "NOTES.TXT", pattern(100, 3));
  fixture::writeFile(original / "NOTES.TXT", pattern(100, 4));
  auto drive = [&](const std::vector<std::string>& arguments, const std::string& fault,
                   const std::vector<std::string>& strace) {
    fixture::SkryInvocation invocation;
    invocation.program = SLOT_EDIT_DRIVER_PATH;
    invocation.arguments = arguments;
    if (!fault.empty()) invocation.environment["SKRY_FAULT"] = fault;
    if (!strace.empty()) {
      withoutLeakCheck(invocation);
      invocation.program = kStrace;
      invocation.arguments = strace;
      invocation.arguments.push_back(SLOT_EDIT_DRIVER_PATH);
      invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
    }
    return fixture::runSkry(invocation);
  };
  // Earlier edits, so that there are generations to keep: one, or nine numbered 91 to 99.
  for (int edit = 0; edit < (protocol.at99 ? 9 : 1); ++edit) {
    ASSERT_EQ(0, drive({(original / "SAVE0").string()}, "", {}).status);
  }
  if (protocol.at99) robustness::numberUpTo99(original / "SAVE0");
  std::vector<std::string> run{slot.string()};
  if (protocol.undo) run.insert(run.begin(), {"--undo", protocol.at99 ? "99" : "01"});
  const std::string fault = protocol.fault != nullptr ? protocol.fault : "";

  const FileSnapshot before = fixture::snapshotFiles(original);
  copyTree(original, game);
  ASSERT_EQ(0, drive(run, "", {}).status);
  const FileSnapshot after = fixture::snapshotFiles(game);
  ASSERT_NE(before, after);
  const SlotStates states = statesOf(before, after, protocol.at99);
  // A commit that fails is taken back; killed after its journal is whole, it is finished.
  copyTree(original, game);
  const int status = fault.empty() ? 0 : 4;
  ASSERT_EQ(status, drive(run, fault, {}).status);
  ASSERT_EQ(0, drive({"--read", slot.string()}, "", {}).status);
  ASSERT_TRUE(fault.empty() || states.isOld(states.nameOf(fixture::snapshotFiles(game))));

  std::size_t points = 0;
  std::set<std::string> outcomes;
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    copyTree(original, game);
    const fs::path log = temp.path() / "calls";
    ASSERT_EQ(
        status,
        drive(run, fault, {"-qq", "-o", log.string(), "-e", std::string("trace=") + call}).status);
    const std::size_t count = callsIn(log, call);
    for (const std::size_t when :
         killPoints(count, kGenerationCalls.count(call) ? count : kPointsPerCall)) {
      SCOPED_TRACE("when=" + std::to_string(when) + " of " + std::to_string(count));
      copyTree(original, game);
      drive(run, fault,
            {"-qq", "-o", "/dev/null", "-e",
             std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(when)});
      ++points;
      const fixture::SkryResult recovery = drive({"--read", slot.string()}, "", {});
      EXPECT_EQ(0, recovery.status) << recovery.err;
      const FileSnapshot now = fixture::snapshotFiles(game);
      const std::string outcome = states.nameOf(now);
      EXPECT_NE("", outcome) << states.differences(now);
      EXPECT_EQ(std::vector<std::string>{}, robustness::secondNamesOfSlotFiles(slot));
      outcomes.insert(states.isOld(outcome) ? "old" : "new");
    }
  }
  EXPECT_EQ(1u, outcomes.count("old"));
  if (fault.empty()) {
    EXPECT_EQ(1u, outcomes.count("new"));
  }
  std::cout << "[ kill points ] " << points << '\n';
}

const Protocol kProtocols[] = {
    {"Edit", false, false, nullptr},
    {"EditAt99", true, false, nullptr},
    {"Undo", false, true, nullptr},
    {"UndoAt99", true, true, nullptr},
    {"Rollback", false, false, kFailedCommit},
    {"RollbackAt99", true, false, kFailedCommit},
};

INSTANTIATE_TEST_SUITE_P(Runs, SlotWriteKillTest, testing::ValuesIn(kProtocols),
                         [](const testing::TestParamInfo<Protocol>& info) {
                           return std::string(info.param.name);
                         });

// Kill points per call of an editing option of skry: the sweep stays short under the
// sanitizers too.
constexpr std::size_t kSkryPointsPerCall = 5;

// The edit that a slot has had before the one that is cut, so that there are generations to
// keep.
const std::vector<std::vector<std::string>> kEarlierEdit = {{"-p", "0", "gold", "+7"}};
// Nine edits, of both files but the last (a revocation, then restores of the newest
// generation, each the other state): on these, numbered 91 to 99, an edit renumbers pairs and
// prunes one.
const std::vector<std::vector<std::string>> kNineEdits = {
    {"-gdfkmtu", "0"},     {"--undo", "0", "01"}, {"--undo", "0", "02"},
    {"--undo", "0", "03"}, {"--undo", "0", "04"}, {"--undo", "0", "05"},
    {"--undo", "0", "06"}, {"--undo", "0", "07"}, {"-p", "0", "gold", "+7"}};

struct Option {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::vector<std::string>> earlier = kEarlierEdit;
  bool at99 = false;            // the earlier edits' generations numbered up to 99
  const char* fault = nullptr;  // SKRY_FAULT of the build with the fault hook: the commit fails
  // Every run on hard links of the slot's files (linkTree), so that the history knows them;
  // after each kill, --backups shows the state the slot is in, and the run goes on: the cut
  // step again from the old state, inverse from the new one, which puts the old files back.
  bool sameFiles = false;
  std::vector<std::string> inverse = {};
};
void PrintTo(const Option& option, std::ostream* out) {
  *out << "skry " << fixture::commandLine(option.arguments) << " after";
  if (option.earlier.empty()) *out << " no edit";
  if (option.at99) {
    *out << " nine edits up to generation 99";
  } else {
    for (const std::vector<std::string>& edit : option.earlier) {
      *out << (&edit == &option.earlier.front() ? " " : ", ") << fixture::commandLine(edit);
    }
  }
  if (option.fault != nullptr) *out << ", its commit failed (SKRY_FAULT=" << option.fault << ")";
  if (option.sameFiles)
    *out << ", on the same files, then " << fixture::commandLine(option.inverse);
}

// Whether text at "at" has the shape of shape, where '9' stands for any digit.
bool hasShape(const std::string& text, std::size_t at, std::string_view shape) {
  if (text.size() - at < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = text[at + i];
    if (shape[i] == '9' ? (c < '0' || c > '9') : c != shape[i]) return false;
  }
  return true;
}

// --backups's lines without their dates ("2024-03-05 06:07", seconds or not, become "*"): a
// file that a run makes is dated by the run's clock. (No <regex>: g++ warns inside it in the
// sanitizer build.)
std::string undated(const std::string& lines) {
  std::string result;
  for (std::size_t at = 0; at < lines.size();) {
    if (!hasShape(lines, at, "9999-99-99 99:99")) {
      result += lines[at++];
      continue;
    }
    at += 16;
    if (hasShape(lines, at, ":99")) at += 3;
    result += '*';
  }
  return result;
}

class SkryKillTest : public testing::TestWithParam<Option> {};

TEST_P(SkryKillTest, AKilledEditLeavesTheSlotOldOrNew) {
  if (!fs::exists(kStrace)) GTEST_SKIP() << "strace is not installed (scripts/deps installs it)";
  const Option& option = GetParam();
  fixture::TempDir temp;
  const fs::path original = temp.path() / "original";
  const fs::path game = temp.path() / "game";
  auto put = [](const fs::path& path, const std::string& bytes) {
    fixture::writeFile(path, Bytes(bytes.begin(), bytes.end()));
  };
  put(original / "SAVE0" / "SAVETREE.DAT", fuzzing::soundSaveTree());
  put(original / "SAVE0" / "SAVEVARS.DAT", fuzzing::soundSaveVars());
  put(original / "SAVE0" / "NOTES.TXT", "not the slot's");
  put(original / "ARENA2" / "SPELLS.STD", fuzzing::soundSpells());
  const std::string fault = option.fault != nullptr ? option.fault : "";
  auto run = [&](std::vector<std::string> arguments, const std::vector<std::string>& strace,
                 bool faulty = false) {
    fixture::SkryInvocation invocation;
    invocation.skry = game.string();
    invocation.workingDirectory = temp.path();
    const std::string program = faulty ? SKRY_FAULTS_PATH : SKRY_PATH;
    // Every run is of the build that strace runs: a history is read by the build that wrote it
    // (another build, node's, reads times to the second only).
    invocation.program = program;
    if (faulty) invocation.environment["SKRY_FAULT"] = fault;
    if (!strace.empty()) {
      withoutLeakCheck(invocation);
      invocation.program = kStrace;
      arguments.insert(arguments.begin(), program);
      arguments.insert(arguments.begin(), strace.begin(), strace.end());
    }
    invocation.arguments = arguments;
    return fixture::runSkry(invocation);
  };
  const bool faulty = !fault.empty();
  auto reset = [&] { (option.sameFiles ? linkTree : copyTree)(original, game); };
  reset();
  for (const std::vector<std::string>& edit : option.earlier) {
    ASSERT_EQ(0, run(edit, {}).status) << edit[0];
  }
  if (option.at99) robustness::numberUpTo99(game / "SAVE0");
  (option.sameFiles ? linkTree : copyTree)(game, original);
  const FileSnapshot before = fixture::snapshotFiles(original);
  // On a copy, as every run below but those on the same files: the history knows the files of
  // its generations by their identities, which a copy does not keep.
  reset();
  const std::string backupsBefore = undated(run({"--backups", "0"}, {}).out);
  ASSERT_EQ(0, run(option.arguments, {}).status);
  const FileSnapshot after = fixture::snapshotFiles(game);
  ASSERT_NE(before, after);
  const std::string backupsAfter = undated(run({"--backups", "0"}, {}).out);
  const SlotStates states = statesOf(before, after, option.at99);
  if (option.sameFiles) {
    // The inverse step puts the old files back.
    ASSERT_EQ(0, run(option.inverse, {}).status);
    for (const char* name : {"SAVE0/SAVETREE.DAT", "SAVE0/SAVEVARS.DAT"}) {
      ASSERT_EQ(before.at(name), fixture::snapshotFiles(game).at(name)) << name;
    }
  }
  // A commit that fails is taken back; killed after its journal is whole, it is finished.
  reset();
  const int status = faulty ? 4 : 0;
  ASSERT_EQ(status, run(option.arguments, {}, faulty).status);
  ASSERT_EQ(0, run({"-l", "0"}, {}).status);
  ASSERT_TRUE(!faulty || states.isOld(states.nameOf(fixture::snapshotFiles(game))));

  // The history of the state the slot is in agrees with its generations: --backups shows it as
  // it was, and the runs after it step from it as from the state uncut.
  auto expectHistoryGoesOn = [&](bool old) {
    EXPECT_EQ(old ? backupsBefore : backupsAfter, undated(run({"--backups", "0"}, {}).out));
    const fixture::SkryResult next = run(old ? option.arguments : option.inverse, {});
    EXPECT_EQ(0, next.status) << next.out << next.err;
    const FileSnapshot now = fixture::snapshotFiles(game);
    if (old) {
      EXPECT_EQ("new", states.nameOf(now)) << states.differences(now);
      return;
    }
    for (const char* name : {"SAVE0/SAVETREE.DAT", "SAVE0/SAVEVARS.DAT"}) {
      EXPECT_EQ(before.at(name), now.at(name)) << name;
    }
  };

  std::size_t points = 0;
  std::set<std::string> outcomes;
  for (const char* call : kCalls) {
    SCOPED_TRACE(call);
    reset();
    const fs::path log = temp.path() / "calls";
    ASSERT_EQ(status, run(option.arguments,
                          {"-qq", "-o", log.string(), "-e", std::string("trace=") + call}, faulty)
                          .status);
    const std::size_t count = callsIn(log, call);
    // The renumbering, the pruning and the rollback at each of their calls; the steps through
    // the history at every call.
    const bool everyCall =
        option.sameFiles || ((option.at99 || faulty) && kGenerationCalls.count(call) != 0);
    for (const std::size_t when : killPoints(count, everyCall ? count : kSkryPointsPerCall)) {
      SCOPED_TRACE("when=" + std::to_string(when) + " of " + std::to_string(count));
      reset();
      run(option.arguments,
          {"-qq", "-o", "/dev/null", "-e",
           std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(when)},
          faulty);
      ++points;
      const fixture::SkryResult next = run({"-l", "0"}, {});
      EXPECT_EQ(0, next.status) << next.err;
      const FileSnapshot now = fixture::snapshotFiles(game);
      const std::string outcome = states.nameOf(now);
      EXPECT_NE("", outcome) << states.differences(now);
      EXPECT_EQ(std::vector<std::string>{}, robustness::secondNamesOfSlotFiles(game / "SAVE0"));
      outcomes.insert(states.isOld(outcome) ? "old" : "new");
      if (option.sameFiles && (outcome == "old" || outcome == "new")) {
        expectHistoryGoesOn(outcome == "old");
      }
    }
  }
  EXPECT_EQ(1u, outcomes.count("old"));
  if (!faulty) {
    EXPECT_EQ(1u, outcomes.count("new"));
  }
  // The runs on second names left the first ones as they were.
  if (option.sameFiles) {
    EXPECT_EQ(before, fixture::snapshotFiles(original));
  }
  std::cout << "[ kill points ] " << points << '\n';
}

Option at99(Option option) {
  option.earlier = kNineEdits;
  option.at99 = true;
  return option;
}

Option failing(Option option) {
  option.fault = kFailedCommit;
  return option;
}

Option onTheSameFiles(Option option, std::vector<std::string> inverse) {
  option.sameFiles = true;
  option.inverse = std::move(inverse);
  return option;
}

const std::vector<std::string> kUndo = {"--undo", "0"};
const std::vector<std::string> kRedo = {"--redo", "0"};
// Two edits and an undo: the slot at the middle one of three states.
const std::vector<std::vector<std::string>> kTwoEditsUndone = {
    {"-p", "0", "gold", "+5"}, {"-p", "0", "level", "9"}, kUndo};
// Eight edits, of both files but the last, and an undo: nine generations, which numbered 91 to
// 99 the redo finds again by their files.
const std::vector<std::vector<std::string>> kEightEditsUndone = {
    {"-gdfkmtu", "0"},     {"--undo", "0", "01"},     {"--undo", "0", "02"},
    {"--undo", "0", "03"}, {"--undo", "0", "04"},     {"--undo", "0", "05"},
    {"--undo", "0", "06"}, {"-p", "0", "gold", "+7"}, kUndo};

const Option kOptions[] = {
    {"PlayerRecord", {"-p", "0", "gold", "+100"}},
    {"PlayerRecordKeepingTheDagger", {"-P", "0", "gold", "1"}},
    {"PlayerRecordReversed", {"-u", "0", "gold", "+100"}},
    {"Repair", {"-r", "0"}},
    {"ControlPanel", {"-d", "0"}},
    {"QuestMutation", {"-q", "0", "9=10"}},
    {"DaedraReset", {"-R", "0"}},
    {"GuildRevocation", {"-gdfkmtu", "0"}},
    {"Undo", {"--undo", "0"}},
    {"UndoOfAPair", {"--undo", "0"}, {{"-gdfkmtu", "0"}}},
    // An undo after an undo: on the copy each run gets, the history finds the files changed
    // (it knows them by their identities), so the undo keeps them as a generation first.
    {"SecondUndo",
     {"--undo", "0"},
     {{"-p", "0", "gold", "+5"}, {"-p", "0", "level", "9"}, {"--undo", "0"}}},
    {"FirstEdit", {"-p", "0", "gold", "+100"}, {}},
    at99({"PlayerRecordAt99", {"-p", "0", "gold", "+100"}}),
    at99({"GuildRevocationAt99", {"-gdfkmtu", "0"}}),
    at99({"UndoAt99", {"--undo", "0"}}),
    failing({"RollbackOfAPlayerRecord", {"-p", "0", "gold", "+100"}}),
    failing({"RollbackOfAFirstEdit", {"-p", "0", "gold", "+100"}, {}}),
    failing({"RollbackOfAGuildRevocation", {"-gdfkmtu", "0"}}),
    failing(at99({"RollbackAt99", {"-gdfkmtu", "0"}})),
    onTheSameFiles({"UndoOfTheSameFiles", kUndo}, kRedo),
    onTheSameFiles({"StepBack", kUndo, kTwoEditsUndone}, kRedo),
    onTheSameFiles({"Redo", kRedo, kTwoEditsUndone}, kUndo),
    onTheSameFiles(
        {"RedoBeforeTheLastState",
         kRedo,
         {{"-p", "0", "gold", "+5"}, {"-p", "0", "level", "9"}, {"-R", "0"}, kUndo, kUndo}},
        kUndo),
    onTheSameFiles({"RedoOfAPair", kRedo, {{"-gdfkmtu", "0"}, kUndo}}, kUndo),
    onTheSameFiles({"RedoAt99", kRedo, kEightEditsUndone, true}, kUndo),
};

INSTANTIATE_TEST_SUITE_P(EditingOptions, SkryKillTest, testing::ValuesIn(kOptions),
                         [](const testing::TestParamInfo<Option>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
