// The write protocol on its own: new files beside the old ones, commits by rename, backup
// generations, the journal of two-file commits and the recovery of an interrupted one, links,
// modes and the slot's lock.
#include "store/SlotWrite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/FaultInjection.h"
#include "platform/Files.h"
#include "store/Generations.h"
#include "store/SlotLock.h"
#include "store/SlotSession.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;

// What a take of the lock came to; a failure to take it fails the test (and reads as Busy).
store::SlotLock::Outcome outcomeOf(
    const platform::Result<store::SlotLock::Outcome, store::SlotLock::Failure>& taken) {
  if (taken) return *taken;
  ADD_FAILURE() << platform::errorText(taken.error().error);
  return store::SlotLock::Outcome::Busy;
}
using store::SlotEdit;
using store::StagedFile;

void put(const fs::path& path, const std::string& text) {
  fixture::writeFile(path, fixture::Bytes(text.begin(), text.end()));
}

std::string contentOf(const fs::path& path) {
  const platform::Result<std::string> bytes = platform::readWholeFile(path.string(), 1 << 20);
  return bytes ? *bytes : "<unreadable>";
}

// Every entry of the directory with its content ("->target" for a symlink).
std::map<std::string, std::string> listing(const fs::path& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    entries[name] = fs::is_symlink(entry.symlink_status())
                        ? "->" + fs::read_symlink(entry.path()).string()
                        : contentOf(entry.path());
  }
  return entries;
}

// True when this process holds no file under directory open. Linux lists the process's
// descriptors; Windows removes no directory that holds an open file, so there the directory is
// removed.
bool nothingOpenIn(const fs::path& directory) {
#ifdef _WIN32
  std::error_code error;
  fs::remove_all(directory, error);
  return !error && !fs::exists(directory);
#elif defined(__linux__)
  const std::string prefix = fs::canonical(directory).string() + "/";
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && target.compare(0, prefix.size(), prefix) == 0) return false;
  }
  return true;
#else
  (void)directory;
  return true;
#endif
}

class SlotWriteTest : public ::testing::Test {
 protected:
  SlotWriteTest() : slot_(temp_.path() / "SAVE0") {
    fs::create_directories(slot_);
    put(tree(), "tree-0");
    put(vars(), "vars-0");
  }
  ~SlotWriteTest() override { platform::disarmFaults(); }

  fs::path tree() const { return slot_ / "SAVETREE.DAT"; }
  fs::path vars() const { return slot_ / "SAVEVARS.DAT"; }
  std::vector<std::string> files() const { return {tree().string(), vars().string()}; }
  SlotEdit edit() const { return SlotEdit(slot_.string(), files()); }

  // One run that writes text over the start of the files whose texts are not empty.
  SlotEdit::CommitResult write(const std::string& treeText, const std::string& varsText = "",
                               bool dryRun = false) {
    SlotEdit run = edit();
    const std::string texts[] = {treeText, varsText};
    for (std::size_t i = 0; i < 2; ++i) {
      if (texts[i].empty()) continue;
      if (!run.file(i).writeAt(0, texts[i].data(), texts[i].size(), errors_)) {
        return SlotEdit::Failure::Untouched;
      }
    }
    return run.commit(errors_, dryRun);
  }

  fixture::TempDir temp_;
  fs::path slot_;
  std::ostringstream out_;
  std::ostringstream err_;
  platform::ErrorReporter errors_{out_, err_};
};

TEST_F(SlotWriteTest, AnEditReplacesTheFileAndKeepsTheOldOneAsEveryBackup) {
  EXPECT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  // The oldest state is the whole slot's, the file that the edit left alone too.
  const std::map<std::string, std::string> expected{
      {"SAVETREE.DAT", "tree-1"}, {"SAVETREE.BAK", "tree-0"}, {"SAVETREE.B01", "tree-0"},
      {"SAVETREE.ORG", "tree-0"}, {"SAVEVARS.DAT", "vars-0"}, {"SAVEVARS.ORG", "vars-0"}};
  EXPECT_EQ(expected, listing(slot_));
  EXPECT_EQ("", err_.str());
}

TEST_F(SlotWriteTest, BytesThatAreThereAlreadyWriteNothing) {
  put(slot_ / "SAVETREE.BAK", "tree-old");
  const auto before = listing(slot_);
  EXPECT_EQ(SlotEdit::Outcome::Unchanged, write("tree"));  // the file begins with "tree"
  EXPECT_EQ(before, listing(slot_));
}

TEST_F(SlotWriteTest, ADryRunLeavesNoFileBehind) {
  const auto before = listing(slot_);
  EXPECT_EQ(SlotEdit::Outcome::DryRun, write("tree-1", "vars-1", true));
  EXPECT_EQ(before, listing(slot_));
}

TEST_F(SlotWriteTest, GenerationsKeepTheLastNineAndTheOldestState) {
  for (int i = 1; i <= 12; ++i) {
    ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-" + std::to_string(i)));
  }
  std::map<std::string, std::string> expected{{"SAVETREE.DAT", "tree-12"},
                                              {"SAVETREE.BAK", "tree-11"},
                                              {"SAVETREE.ORG", "tree-0"},
                                              {"SAVEVARS.DAT", "vars-0"},
                                              {"SAVEVARS.ORG", "vars-0"}};
  for (int number = 4; number <= 12; ++number) {
    expected["SAVETREE.B" + std::string(number < 10 ? "0" : "") + std::to_string(number)] =
        "tree-" + std::to_string(number - 1);
  }
  EXPECT_EQ(expected, listing(slot_));
}

TEST_F(SlotWriteTest, AnEditOfBothFilesKeepsBothStatesUnderOneNumber) {
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-2", "vars-2"));
  const std::map<std::string, std::string> expected{
      {"SAVETREE.DAT", "tree-2"}, {"SAVETREE.BAK", "tree-1"}, {"SAVETREE.B01", "tree-0"},
      {"SAVETREE.B02", "tree-1"}, {"SAVETREE.ORG", "tree-0"}, {"SAVEVARS.DAT", "vars-2"},
      {"SAVEVARS.BAK", "vars-0"}, {"SAVEVARS.B02", "vars-0"}, {"SAVEVARS.ORG", "vars-0"}};
  EXPECT_EQ(expected, listing(slot_));
  const std::vector<store::Generation> generations = store::slotGenerations(files());
  ASSERT_EQ(2u, generations.size());
  EXPECT_EQ(2u, generations[0].number);
  EXPECT_EQ((std::vector<bool>{true, true}), generations[0].holds);
  EXPECT_EQ(1u, generations[1].number);
  EXPECT_EQ((std::vector<bool>{true, false}), generations[1].holds);
}

TEST_F(SlotWriteTest, NumbersThatRunOutStartAgainInTheirOrder) {
  put(slot_ / "SAVETREE.B97", "tree-a");
  put(slot_ / "SAVEVARS.B98", "vars-b");
  put(slot_ / "SAVETREE.B99", "tree-0");
  put(slot_ / "SAVETREE.BAK", "tree-0");
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  const std::map<std::string, std::string> expected{
      {"SAVETREE.DAT", "tree-1"}, {"SAVETREE.B01", "tree-a"}, {"SAVEVARS.B02", "vars-b"},
      {"SAVETREE.B03", "tree-0"}, {"SAVETREE.B04", "tree-0"}, {"SAVETREE.BAK", "tree-0"},
      {"SAVETREE.ORG", "tree-0"}, {"SAVEVARS.DAT", "vars-0"}, {"SAVEVARS.ORG", "vars-0"}};
  EXPECT_EQ(expected, listing(slot_));
}

TEST_F(SlotWriteTest, ABackupOfAnEarlierBuildBecomesAGeneration) {
  put(slot_ / "SAVETREE.BAK", "tree-before");
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  EXPECT_EQ("tree-before", contentOf(slot_ / "SAVETREE.B01"));
  EXPECT_EQ("tree-0", contentOf(slot_ / "SAVETREE.B02"));
  EXPECT_EQ("tree-0", contentOf(slot_ / "SAVETREE.BAK"));
}

#ifndef _WIN32
// Where names keep their letter case, backups spelled in another case than the slot file (a
// folder copied from DOS, a slot file renamed) are still its backups: replaced, counted and
// pruned under their own names, never doubled by a name in the slot file's case.
TEST_F(SlotWriteTest, BackupsInAnotherLetterCaseAreTheSlotFilesOwn) {
  const fs::path slot = temp_.path() / "SAVE1";
  fs::create_directories(slot);
  put(slot / "savetree.dat", "tree-0");
  put(slot / "savevars.dat", "vars-0");
  put(slot / "SAVETREE.BAK", "tree-old-9");  // the state before the latest edit, as B09
  put(slot / "SAVETREE.ORG", "tree-oldest");
  std::map<std::string, std::string> expected{
      {"savetree.dat", "tree-1"}, {"savevars.dat", "vars-0"},      {"savevars.org", "vars-0"},
      {"SAVETREE.BAK", "tree-0"}, {"SAVETREE.ORG", "tree-oldest"}, {"savetree.b10", "tree-0"}};
  for (int number = 1; number <= 9; ++number) {
    const std::string name = "SAVETREE.B0" + std::to_string(number);
    put(slot / name, "tree-old-" + std::to_string(number));
    if (number > 1) expected[name] = "tree-old-" + std::to_string(number);
  }
  SlotEdit run(slot.string(), {(slot / "savetree.dat").string(), (slot / "savevars.dat").string()});
  ASSERT_TRUE(run.file(0).writeAt(0, "tree-1", 6, errors_));
  ASSERT_EQ(SlotEdit::Outcome::Committed, run.commit(errors_));
  EXPECT_EQ(expected, listing(slot));
}
#endif

TEST_F(SlotWriteTest, AFileRebuiltFromRangesHoldsThemInOrder) {
  SlotEdit run = edit();
  ASSERT_TRUE(run.file(0).rebuild({{0, 2}, {4, 6}}, errors_));  // "tr" and "-0"
  EXPECT_EQ(SlotEdit::Outcome::Committed, run.commit(errors_));
  EXPECT_EQ("tr-0", contentOf(tree()));
  SlotEdit whole = edit();
  ASSERT_TRUE(whole.file(0).rebuild({{0, 4}}, errors_));
  EXPECT_EQ(SlotEdit::Outcome::Unchanged, whole.commit(errors_));
}

#ifndef _WIN32
TEST_F(SlotWriteTest, ASymlinkedSlotFileStaysALinkAndItsTargetIsEdited) {
  fs::create_directories(temp_.path() / "elsewhere");
  put(temp_.path() / "elsewhere" / "real.dat", "tree-0");
  fs::remove(tree());
  fs::create_symlink("../elsewhere/real.dat", tree());
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tree())));
  EXPECT_EQ("tree-1", contentOf(temp_.path() / "elsewhere" / "real.dat"));
  EXPECT_EQ("tree-0", contentOf(slot_ / "SAVETREE.BAK"));
  EXPECT_EQ(1u, listing(temp_.path() / "elsewhere").size());
}

// The journal names a symlinked slot file and its new file, which is beside the link's target;
// recovery follows the link again to find it.
TEST_F(SlotWriteTest, ACutCommitOfASymlinkedSlotFileIsFinishedInItsTarget) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  put(elsewhere / "vars.bin", "vars-0");
  fs::remove(vars());
  fs::create_symlink("../elsewhere/vars.bin", vars());
  platform::armFault(platform::FaultKind::Rename, "vars.t??", 1);
  EXPECT_EQ(SlotEdit::Failure::Unfinished, write("tree-1", "vars-1"));
  platform::disarmFaults();
  EXPECT_EQ("vars-0", contentOf(elsewhere / "vars.bin"));
  const std::string journal = contentOf(slot_ / store::kJournalFileName);
  EXPECT_NE(std::string::npos, journal.find("\n12 SAVEVARS.DAT\n8 vars.t")) << journal;

  std::ostringstream out, err;
  const platform::ErrorReporter errors(out, err);
  EXPECT_EQ(store::Recovery::Finished, store::recoverSlot(slot_.string(), files(), errors));
  EXPECT_EQ("tree-1", contentOf(tree()));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(vars())));
  EXPECT_EQ("vars-1", contentOf(elsewhere / "vars.bin"));
  EXPECT_EQ(1u, listing(elsewhere).size());
  EXPECT_EQ("vars-0", contentOf(slot_ / "SAVEVARS.BAK"));
}
#endif

#ifndef _WIN32
// Every temporary name that the protocol could choose is a trap: a symlink to a file of the
// player's, a hard link of the save. None is written through; the edit fails and says why.
TEST_F(SlotWriteTest, NoNameThatExistsIsWrittenThrough) {
  put(temp_.path() / "victim", "victim");
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    const std::string extension = std::string("T") + kHex[i >> 4] + kHex[i & 15];
    fs::path trap = slot_ / ("SAVETREE." + extension);
    if (i % 2 == 0) {
      fs::create_symlink(temp_.path() / "victim", trap);
    } else {
      fs::create_hard_link(tree(), trap);
    }
  }
  EXPECT_EQ(SlotEdit::Failure::Untouched, write("tree-1"));
  EXPECT_EQ("victim", contentOf(temp_.path() / "victim"));
  EXPECT_EQ("tree-0", contentOf(tree()));
  EXPECT_NE(std::string::npos, err_.str().find("File exists")) << err_.str();
}

TEST_F(SlotWriteTest, ModeAndOwnerStayAndNoBackupIsWider) {
  ASSERT_EQ(0, ::chmod(tree().c_str(), 0600));
  ASSERT_EQ(0, ::chown(tree().c_str(), 65534, 65534));
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  for (const char* name : {"SAVETREE.DAT", "SAVETREE.BAK", "SAVETREE.B01", "SAVETREE.ORG"}) {
    struct stat status;
    ASSERT_EQ(0, ::stat((slot_ / name).c_str(), &status)) << name;
    EXPECT_EQ(0600u, status.st_mode & 07777) << name;
    if (::geteuid() == 0) {
      EXPECT_EQ(65534u, status.st_uid) << name;
    }
  }
}
#endif

TEST_F(SlotWriteTest, EveryOutcomeOfACommitLeavesNoFileOfTheEditOpen) {
  struct Case {
    const char* what;
    std::string text;
    platform::FaultKind fault;
    unsigned nth;  // 0: no fault
    bool dryRun;
    SlotEdit::CommitResult outcome;
  };
  using Kind = platform::FaultKind;
  const Case cases[] = {
      {"committed", "tree-1", Kind::Write, 0, false, SlotEdit::Outcome::Committed},
      {"bytes that are there already", "tree", Kind::Write, 0, false, SlotEdit::Outcome::Unchanged},
      {"dry run", "tree-1", Kind::Write, 0, true, SlotEdit::Outcome::DryRun},
      {"failed write of the new file", "tree-1", Kind::Write, 1, false,
       SlotEdit::Failure::Untouched},
      {"failed sync of the new file", "tree-1", Kind::Sync, 1, false, SlotEdit::Failure::Untouched},
      {"failed backup", "tree-1", Kind::Link, 1, false, SlotEdit::Failure::Untouched},
      // The first rename puts SAVETREE.BAK in place; the second is the commit's.
      {"failed rename", "tree-1", Kind::Rename, 2, false, SlotEdit::Failure::Untouched},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path directory = temp_.path() / ("open-" + std::to_string(++number));
    fs::create_directories(directory);
    put(directory / "SAVETREE.DAT", "tree-0");
    put(directory / "SAVEVARS.DAT", "vars-0");
    SlotEdit run(directory.string(),
                 {(directory / "SAVETREE.DAT").string(), (directory / "SAVEVARS.DAT").string()});
    if (c.nth != 0)
      platform::armFault(c.fault, c.fault == Kind::Link ? "SAVETREE.B01" : "SAVETREE.T??", c.nth);
    ASSERT_TRUE(run.file(0).writeAt(0, c.text.data(), c.text.size(), errors_));
    EXPECT_EQ(c.outcome, run.commit(errors_, c.dryRun));
    platform::disarmFaults();
    // The edit is still there, as it is until the run's end.
    EXPECT_TRUE(nothingOpenIn(directory));
  }
}

TEST_F(SlotWriteTest, AFailedCommitLeavesTheFilesAndEveryBackupAsTheyWere) {
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  const auto before = listing(slot_);
  platform::armFault(platform::FaultKind::Rename, "SAVETREE.T??", 2);  // the commit's rename
  EXPECT_EQ(SlotEdit::Failure::Untouched, write("tree-2", "vars-2"));
  EXPECT_EQ(before, listing(slot_));
}

TEST_F(SlotWriteTest, ACommitCutBetweenItsRenamesIsFinishedByTheNextRun) {
  platform::armFault(platform::FaultKind::Rename, "SAVEVARS.T??", 2);
  EXPECT_EQ(SlotEdit::Failure::Unfinished, write("tree-1", "vars-1"));
  platform::disarmFaults();
  EXPECT_EQ("tree-1", contentOf(tree()));
  EXPECT_EQ("vars-0", contentOf(vars()));
  // The journal names the files by their names in the slot's directory, never by a path.
  const std::string journal = contentOf(slot_ / store::kJournalFileName);
  EXPECT_EQ(0u, journal.rfind("skry journal 2\n12 SAVETREE.DAT\n12 SAVETREE.T", 0)) << journal;
  EXPECT_EQ(std::string::npos, journal.find_first_of("/\\:")) << journal;
  EXPECT_TRUE(store::recoveryNeeded(slot_.string(), files()));

  std::ostringstream out, err;
  const platform::ErrorReporter errors(out, err);
  EXPECT_EQ(store::Recovery::Finished, store::recoverSlot(slot_.string(), files(), errors));
  EXPECT_EQ(slot_.string() + ": finished the edit of a skry run that was interrupted.\n",
            err.str());
  const std::map<std::string, std::string> expected{
      {"SAVETREE.DAT", "tree-1"}, {"SAVETREE.BAK", "tree-0"}, {"SAVETREE.B01", "tree-0"},
      {"SAVETREE.ORG", "tree-0"}, {"SAVEVARS.DAT", "vars-1"}, {"SAVEVARS.BAK", "vars-0"},
      {"SAVEVARS.B01", "vars-0"}, {"SAVEVARS.ORG", "vars-0"}};
  EXPECT_EQ(expected, listing(slot_));
  EXPECT_FALSE(store::recoveryNeeded(slot_.string(), files()));
}

// A run killed after its backups and new files but before its journal was whole: the slot is
// as it was, and the backups of that run are gone with its new files.
TEST_F(SlotWriteTest, AnEditCutBeforeItsCommitIsRolledBack) {
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  const auto before = listing(slot_);
  put(slot_ / "SAVETREE.T4A", "tree-2");
  put(slot_ / "SAVEVARS.T4B", "vars-2");
  put(slot_ / store::kJournalFileName, "skry journal 2\n12 SAVETREE.DAT\n12 SAVETREE.T4A\n");
  fs::create_hard_link(tree(), slot_ / "SAVETREE.B02");
  fs::remove(slot_ / "SAVETREE.BAK");
  fs::create_hard_link(tree(), slot_ / "SAVETREE.BAK");
  // Left by an earlier build: a second name of the save, which it would have emptied.
  fs::create_hard_link(tree(), slot_ / "SAVETREE.BAK.tmp");

  std::ostringstream out, err;
  const platform::ErrorReporter errors(out, err);
  EXPECT_EQ(store::Recovery::RolledBack, store::recoverSlot(slot_.string(), files(), errors));
  EXPECT_EQ(
      slot_.string() + ": removed what an interrupted skry run left; the slot is as it was.\n",
      err.str());
  EXPECT_EQ(before, listing(slot_));
}

TEST_F(SlotWriteTest, OneEditorAtATimeAndReadersTogether) {
  using store::SlotLock;
  const std::chrono::milliseconds wait(1);  // one retry, then Busy
  const fs::path lockFile = slot_ / store::kLockFileName;
  auto lockFileExists = [&] { return fs::exists(fs::symlink_status(lockFile)); };
  SlotLock editor;
  ASSERT_EQ(SlotLock::Outcome::Held,
            outcomeOf(editor.take(slot_.string(), SlotLock::Kind::Exclusive, wait)));
#ifndef _WIN32
  // The directory is locked; the link beside the slot files names the editing process for the
  // node build, which has no flock.
  EXPECT_EQ(std::to_string(::getpid()), fs::read_symlink(lockFile).string());
#endif
  SlotLock second;
  EXPECT_EQ(SlotLock::Outcome::Busy,
            outcomeOf(second.take(slot_.string(), SlotLock::Kind::Exclusive, wait)));
  EXPECT_EQ(SlotLock::Outcome::Busy,
            outcomeOf(second.take(slot_.string(), SlotLock::Kind::Shared, wait)));
  editor.release();
  EXPECT_FALSE(lockFileExists());

  SlotLock reader;
  ASSERT_EQ(SlotLock::Outcome::Held,
            outcomeOf(reader.take(slot_.string(), SlotLock::Kind::Shared, wait)));
  EXPECT_EQ(SlotLock::Outcome::Held,
            outcomeOf(second.take(slot_.string(), SlotLock::Kind::Shared, wait)));
  EXPECT_EQ(SlotLock::Outcome::Busy,
            outcomeOf(editor.take(slot_.string(), SlotLock::Kind::Exclusive, wait)));
  reader.release();
#ifdef _WIN32
  EXPECT_TRUE(lockFileExists());  // the other reader holds it
#else
  EXPECT_FALSE(lockFileExists());  // readers make nothing
#endif
  second.release();
  EXPECT_FALSE(lockFileExists());
}

// What was locked is checked, once locked, to be still what the path names: a directory (a
// lock file on Windows) put in the place of the one opened, between the open and the lock, is
// locked in its turn, so that the lock keeps out the runs that come after.
TEST_F(SlotWriteTest, TheLockIsOfWhatThePathNamesOnceLocked) {
  using store::SlotLock;
  const fs::path moved = temp_.path() / "moved";
  int opened = 0;
  platform::onLockOpened([&](const std::string&) {
    if (++opened != 1) return;
#ifdef _WIN32
    fs::rename(slot_ / store::kLockFileName, moved);
    put(slot_ / store::kLockFileName, "");
#else
    fs::rename(slot_, moved);
    fs::create_directory(slot_);
#endif
  });
  SlotLock first;
  const SlotLock::Outcome taken = outcomeOf(
      first.take(slot_.string(), SlotLock::Kind::Exclusive, std::chrono::milliseconds(1000)));
  platform::onLockOpened({});
  EXPECT_EQ(SlotLock::Outcome::Held, taken);
  EXPECT_EQ(2, opened);
  SlotLock second;
  EXPECT_EQ(SlotLock::Outcome::Busy,
            outcomeOf(second.take(slot_.string(), SlotLock::Kind::Exclusive,
                                  std::chrono::milliseconds(0))));
}

// A second editor waits, then gives up with one line that names the slot; a reader that
// finds an interrupted commit finishes it before it reads anything, holding the slot alone:
// not while another reader holds it.
TEST_F(SlotWriteTest, ASessionWaitsForTheEditorAndRecoversTheSlot) {
  const std::chrono::milliseconds wait(1);  // one retry, then Busy
  store::SlotSession editor;
  ASSERT_TRUE(editor.open(slot_.string(), files(), true, "save0", errors_, wait));
  store::SlotSession second;
  EXPECT_FALSE(second.open(slot_.string(), files(), true, "save0", errors_, wait));
  EXPECT_FALSE(second.open(slot_.string(), files(), false, "save0", errors_, wait));
  EXPECT_EQ(
      "save0: another skry is editing this slot; nothing was changed.\n"
      "save0: another skry is editing this slot; nothing was changed.\n",
      err_.str());
  editor.close();

  platform::armFault(platform::FaultKind::Rename, "SAVEVARS.T??", 2);
  ASSERT_EQ(SlotEdit::Failure::Unfinished, write("tree-1", "vars-1"));
  platform::disarmFaults();
  err_.str("");
  store::SlotLock otherReader;
  ASSERT_EQ(store::SlotLock::Outcome::Held,
            outcomeOf(otherReader.take(slot_.string(), store::SlotLock::Kind::Shared, wait)));
  store::SlotSession reader;
  EXPECT_FALSE(reader.open(slot_.string(), files(), false, "save0", errors_, wait));
  EXPECT_EQ("save0: another skry is editing this slot; nothing was changed.\n", err_.str());
  EXPECT_EQ("vars-0", contentOf(vars()));
  EXPECT_TRUE(fs::exists(slot_ / store::kJournalFileName));
  otherReader.release();

  EXPECT_TRUE(reader.open(slot_.string(), files(), false, "save0", errors_, wait));
  EXPECT_EQ("vars-1", contentOf(vars()));
  EXPECT_FALSE(fs::exists(slot_ / store::kJournalFileName));
  reader.close();
  EXPECT_FALSE(fs::exists(fs::symlink_status(slot_ / store::kLockFileName)));
}

}  // namespace
