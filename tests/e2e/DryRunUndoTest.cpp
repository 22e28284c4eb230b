// Every editing option under --dry-run and followed by --undo: the dry run prints what the
// real run prints and changes no file, not even a modification time; the undo gives back the
// files as they were before the option ran, and an undo of the undo the edited ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/FuzzHarness.h"
#include "support/GameRun.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"
#include "support/TestText.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

// Closes standard output after the last ordinary line, "-- Done." or an error message alike. It
// appears only when the command line could have edited or undone something; the read-only command
// lines below print the same with and without --dry-run.
constexpr const char* kDryRunLine = "-- Dry run: nothing was written.\n";

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;
  bool writesSaveVars;  // SAVEVARS.DAT changes too (or alone)
  bool writesSaveTree;
};
void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << "skry " << commandLine(scenario.arguments) << ", writes"
       << (scenario.writesSaveTree ? " SAVETREE.DAT" : "")
       << (scenario.writesSaveVars ? " SAVEVARS.DAT" : "");
}

// Each name becomes the suffix of a test name, so it must be unique and hold only letters, digits
// or underscores. A new scenario must really change the slot built by the fixture, or both tests
// below fail.
const Scenario kScenarios[] = {
    {"PlayerRecord", {"-p", "0", "gold", "+100", "level", "5"}, false, true},
    {"PlayerRecordKeepingTheDagger", {"-P", "0", "gold", "1"}, false, true},
    {"PlayerRecordReversed", {"-u", "0", "gold", "+100"}, false, true},
    {"InWalkRepair", {"-r", "0"}, false, true},
    {"InWalkControlPanel", {"-d", "0"}, false, true},
    {"QuestRecords", {"-q", "0", "9=10"}, false, true},
    {"GuildRevocation", {"-gdfkmtu", "0"}, true, true},
    {"DaedraReset", {"-R", "0"}, true, false},
};

// Every regular file under root with its modification time, to the file system's resolution.
// (A directory's own time changes with any run: the slot's lock file comes and goes.)
std::map<std::string, fs::file_time_type> modificationTimes(const fs::path& root) {
  // Keys are relative to root, so two maps taken at different moments compare entry by entry; a
  // file that was added or removed makes them unequal too.
  std::map<std::string, fs::file_time_type> times;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    times[entry.path().lexically_relative(root).generic_string()] = entry.last_write_time();
  }
  return times;
}

class DryRunUndoTest : public testing::TestWithParam<Scenario> {
 protected:
  DryRunUndoTest() {
    writeFile(game().saveTreePath(0), bytesOf(fuzzing::soundSaveTree()));
    writeFile(game().saveVarsPath(0), bytesOf(fuzzing::soundSaveVars()));
    writeFile(game().spellsPath(), bytesOf(fuzzing::soundSpells()));
    // An hour ago: a write in this second would still show. Only the files' times are
    // compared (and on Windows std::filesystem sets no directory's time).
    for (const auto& entry : fs::recursive_directory_iterator(game().root())) {
      if (!entry.is_regular_file()) continue;
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
  }

  GameDirectory& game() { return run_.game(); }
  SkryResult run(const std::vector<std::string>& arguments) { return run_.run(arguments); }
  FileSnapshot slot() { return snapshotFiles(game().slotDirectory(0)); }
  std::string restoredLine(const std::string& file, const std::string& backup) {
    return "-- Restored `" + shownPath(game(), game().root() / "SAVE0" / (file + ".DAT")) +
           "' from backup " + backup + " (" + madeName(file + ".B" + backup) + ").\n";
  }

  GameRun run_;
};

TEST_P(DryRunUndoTest, ADryRunPrintsTheRealRunsLinesAndChangesNoFile) {
  const std::vector<std::string>& arguments = GetParam().arguments;
  // The snapshot covers the whole run directory, not just the slot, so a stray file elsewhere
  // shows as well. The times are needed besides it because rewriting a file with the same bytes
  // would leave the snapshot equal.
  const FileSnapshot before = snapshotFiles(run_.root());
  const auto timesBefore = modificationTimes(run_.root());
  std::vector<std::string> dryArguments{"--dry-run"};
  dryArguments.insert(dryArguments.end(), arguments.begin(), arguments.end());

  // The dry run has to come first: both runs then start from the same files. After a real "gold
  // +100" the second run would work on an already edited record.
  const SkryResult dry = run(dryArguments);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
  EXPECT_EQ(timesBefore, modificationTimes(run_.root()));

  const SkryResult real = run(arguments);
  EXPECT_EQ(0, real.status) << real.out << real.err;
  EXPECT_NE(before, snapshotFiles(run_.root())) << "the option changes this slot";
  EXPECT_EQ(real.status, dry.status);
  EXPECT_EQ(real.out + kDryRunLine, dry.out);
  EXPECT_EQ(real.err, dry.err);
}

TEST_P(DryRunUndoTest, UndoGivesBackTheFilesAsTheyWereAndItsUndoTheEditedOnes) {
  const Scenario& scenario = GetParam();
  const FileSnapshot before = slot();
  ASSERT_EQ(0, run(scenario.arguments).status);
  const FileSnapshot edited = slot();
  const auto slotFiles = [](const FileSnapshot& files) {
    return std::vector<std::string>{files.at(snapshotKey("SAVETREE.DAT")),
                                    files.at(snapshotKey("SAVEVARS.DAT"))};
  };
  ASSERT_NE(slotFiles(before), slotFiles(edited));

  // The option's backup is generation 01; the undo keeps the edited state as 02.
  std::string lines;
  if (scenario.writesSaveTree) lines += restoredLine("SAVETREE", "01");
  if (scenario.writesSaveVars) lines += restoredLine("SAVEVARS", "01");
  SkryResult undo = run({"--undo", "0"});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_EQ("", undo.err);
  EXPECT_EQ(lines + "-- Done.\n", undo.out);
  EXPECT_EQ(slotFiles(before), slotFiles(slot()));

  // A second undo steps back past the first edit: there is none, and nothing changes.
  const FileSnapshot undone = slot();
  undo = run({"--undo", "0"});
  EXPECT_EQ(1, undo.status);
  EXPECT_EQ("skry: slot 0 has no earlier edit to undo; nothing was changed.\n", undo.out);
  EXPECT_EQ(undone, slot());

  // The redo steps forward to the edited state that the undo kept as 02.
  lines.clear();
  if (scenario.writesSaveTree) lines += restoredLine("SAVETREE", "02");
  if (scenario.writesSaveVars) lines += restoredLine("SAVEVARS", "02");
  const SkryResult redo = run({"--redo", "0"});
  EXPECT_EQ(0, redo.status) << redo.err;
  EXPECT_EQ("", redo.err);
  EXPECT_EQ(lines + "-- Done.\n", redo.out);
  EXPECT_EQ(slotFiles(edited), slotFiles(slot()));
}

INSTANTIATE_TEST_SUITE_P(EditingOptions, DryRunUndoTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

// These tests compare file contents and not times, so the files are not set back an hour as in the
// fixture above.
class DryRunTest : public testing::Test {
 protected:
  DryRunTest() {
    writeFile(game().saveTreePath(0), bytesOf(fuzzing::soundSaveTree()));
    writeFile(game().saveVarsPath(0), bytesOf(fuzzing::soundSaveVars()));
  }
  GameDirectory& game() { return run_.game(); }
  GameRun run_;
};

TEST_F(DryRunTest, AReadOnlyCommandLineRunsAsWithoutIt) {
  ASSERT_EQ(0, run_.run({"-p", "0", "gold", "+1"}).status);  // a backup for --backups to list
  // The last four are refused before the slot is read, and so write nothing: the usage text
  // (for a slot out of range, an unknown option, a quest pair that is none), an item number
  // that is none.
  const std::vector<std::vector<std::string>> lines = {
      {"0"},           {"-l", "0"},        {"-i", "0"},
      {"-q", "0"},     {"-x", "0", "1"},   {"--backups", "0"},
      {"--json", "0"}, {"--version"},      {"-p", "9"},
      {"-z", "0"},     {"-q", "0", "3-4"}, {"--item", "0", "4th", "uses", "5"},
  };
  for (const std::vector<std::string>& arguments : lines) {
    SCOPED_TRACE(arguments.front());
    const FileSnapshot before = snapshotFiles(run_.root());
    const SkryResult plain = run_.run(arguments);
    std::vector<std::string> dryArguments{"--dry-run"};
    dryArguments.insert(dryArguments.end(), arguments.begin(), arguments.end());
    const SkryResult dry = run_.run(dryArguments);
    EXPECT_EQ(plain.status, dry.status);
    EXPECT_EQ(plain.out, dry.out);
    EXPECT_EQ(plain.err, dry.err);
    EXPECT_EQ(before, snapshotFiles(run_.root()));
  }
}

TEST_F(DryRunTest, AnUndoUnderADryRunPrintsItsLinesAndPutsNothingBack) {
  ASSERT_EQ(0, run_.run({"-p", "0", "gold", "+1"}).status);
  const FileSnapshot before = snapshotFiles(run_.root());
  const SkryResult dry = run_.run({"--dry-run", "--undo", "0", "01"});
  EXPECT_EQ(0, dry.status);
  EXPECT_EQ("-- Restored `" + shownSaveTreePath(game(), 0) + "' from backup 01 (" +
                madeName("SAVETREE.B01") + ").\n-- Done.\n" + kDryRunLine,
            dry.out);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
  // A refused one is refused as without it.
  const SkryResult refused = run_.run({"--dry-run", "--undo", "0", "02"});
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ(std::string("skry: slot 0 has no backup `02'; nothing was changed.\n") + kDryRunLine,
            refused.out);
}

// "-t" and "-Q" under --dry-run make, empty and write no file, and end as the real run ends.
TEST_F(DryRunTest, TclAndQbnOutputsAreNeitherMadeNorEmptied) {
  const struct {
    std::vector<std::string> arguments;
    const char* file;
  } cases[] = {{{"-tout.tcl", "0"}, "out.tcl"}, {{"-Q", "0"}, "player.qbn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = run_.root() / c.file;
    std::vector<std::string> dryArguments{"--dry-run"};
    dryArguments.insert(dryArguments.end(), c.arguments.begin(), c.arguments.end());
    FileSnapshot before = snapshotFiles(run_.root());
    const SkryResult dry = run_.run(dryArguments);
    EXPECT_EQ(before, snapshotFiles(run_.root()));

    const SkryResult real = run_.run(c.arguments);
    EXPECT_EQ(0, real.status) << real.out << real.err;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(real.status, dry.status);
    EXPECT_EQ(real.out + kDryRunLine, dry.out);
    EXPECT_EQ(real.err, dry.err);

    // A file that is there keeps its bytes and its time.
    writeFile(file, bytesOf("kept"));
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(file, hourAgo);
    const fs::file_time_type time = fs::last_write_time(file);
    before = snapshotFiles(run_.root());
    const SkryResult again = run_.run(dryArguments);
    EXPECT_EQ(before, snapshotFiles(run_.root()));
    EXPECT_TRUE(fs::last_write_time(file) == time);
    EXPECT_EQ(dry.out, again.out);
    fs::remove(file);
  }
}

TEST_F(DryRunTest, AnOutputThatCannotBeOpenedEndsAsInTheRealRun) {
  fs::create_directory(run_.root() / "player.qbn");
  std::vector<std::vector<std::string>> lines = {
      {"-tmissing/out.tcl", "0"},  // a directory that is not there
      {"-t", "0"},                 // no name
      {"-Q", "0"},                 // a directory
  };
#ifndef _WIN32
  // (Windows's C runtime calls a directory opened as the TCL file "Permission denied".)
  lines.push_back({"-tplayer.qbn", "0"});
#endif
  for (const std::vector<std::string>& arguments : lines) {
    SCOPED_TRACE(arguments.front());
    const FileSnapshot before = snapshotFiles(run_.root());
    const SkryResult real = run_.run(arguments);
    EXPECT_NE(0, real.status);
    std::vector<std::string> dryArguments{"--dry-run"};
    dryArguments.insert(dryArguments.end(), arguments.begin(), arguments.end());
    const SkryResult dry = run_.run(dryArguments);
    EXPECT_EQ(real.status, dry.status);
    EXPECT_EQ(real.out + kDryRunLine, dry.out);
    EXPECT_EQ(real.err, dry.err);
    EXPECT_EQ(before, snapshotFiles(run_.root()));
  }
}

TEST_F(DryRunTest, AFailingEditUnderADryRunEndsWithTheRealRunsStatus) {
  const std::vector<std::string> arguments = {"-p", "0", "nosuchfield", "1"};
  const SkryResult real = run_.run(arguments);
  // Taken after the real run, so that only what the dry run does can make a difference.
  const FileSnapshot before = snapshotFiles(run_.root());
  const SkryResult dry = run_.run({"--dry-run", "-p", "0", "nosuchfield", "1"});
  EXPECT_EQ(real.status, dry.status);
  EXPECT_EQ(real.out + kDryRunLine, dry.out);
  EXPECT_EQ(before, snapshotFiles(run_.root()));
}

}  // namespace
