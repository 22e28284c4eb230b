// The backup generations as units: the files under one number are renumbered at 99, pruned and
// taken back together, both oldest states are of one moment, and what a run that failed or was
// cut on the way leaves is put right by the next run's recovery.
#include "store/Generations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FaultInjection.h"
#include "platform/Files.h"
#include "store/SlotWrite.h"
#include "support/SlotBuilder.h"

namespace {

namespace fs = std::filesystem;
using store::SlotEdit;
using Listing = std::map<std::string, std::string>;

void put(const fs::path& path, const std::string& text) {
  fixture::writeFile(path, fixture::Bytes(text.begin(), text.end()));
}

std::string contentOf(const fs::path& path) {
  const platform::Result<std::string> bytes = platform::readWholeFile(path.string(), 1 << 20);
  return bytes ? *bytes : "<unreadable>";
}

Listing listing(const fs::path& directory) {
  Listing entries;
  for (const auto& entry : fs::directory_iterator(directory)) {
    entries[entry.path().filename().string()] = contentOf(entry.path());
  }
  return entries;
}

std::string two(int number) {
  return std::string(number < 10 ? "0" : "") + std::to_string(number);
}

class GenerationsTest : public ::testing::Test {
 protected:
  GenerationsTest() : slot_(temp_.path() / "SAVE0") {
    fs::create_directories(slot_);
    put(tree(), "tree-0");
    put(vars(), "vars-0");
  }
  ~GenerationsTest() override { platform::disarmFaults(); }

  fs::path tree() const { return slot_ / "SAVETREE.DAT"; }
  fs::path vars() const { return slot_ / "SAVEVARS.DAT"; }
  std::vector<std::string> files() const { return {tree().string(), vars().string()}; }

  // One run that writes the texts that are not empty over the start of the files.
  SlotEdit::CommitResult write(const std::string& treeText, const std::string& varsText = "") {
    SlotEdit run(slot_.string(), files());
    const std::string texts[] = {treeText, varsText};
    for (std::size_t i = 0; i < 2; ++i) {
      if (!texts[i].empty() && !run.file(i).writeAt(0, texts[i].data(), texts[i].size(), errors_)) {
        return SlotEdit::Failure::Untouched;
      }
    }
    return run.commit(errors_);
  }

  // The next run's recovery, and the line it wrote.
  std::string recover() {
    std::ostringstream out, err;
    const platform::ErrorReporter errors(out, err);
    (void)store::recoverSlot(slot_.string(), files(), errors);
    return err.str();
  }

  // Generations 91 to 99, each of both files where pair says so (SAVETREE.B9n "tree-9n"), with
  // the newest state of each file as its SAVETREE.BAK and both oldest states.
  void generationsUpTo99(bool (*pair)(int)) {
    for (int number = 91; number <= 99; ++number) {
      put(slot_ / ("SAVETREE.B" + two(number)), "tree-" + two(number));
      if (pair(number)) put(slot_ / ("SAVEVARS.B" + two(number)), "vars-" + two(number));
    }
    put(slot_ / "SAVETREE.BAK", "tree-99");
    for (int number = 99;; --number) {
      if (!pair(number)) continue;
      put(slot_ / "SAVEVARS.BAK", "vars-" + two(number));
      break;
    }
    put(slot_ / "SAVETREE.ORG", "tree-org");
    put(slot_ / "SAVEVARS.ORG", "vars-org");
  }

  fixture::TempDir temp_;
  fs::path slot_;
  std::ostringstream out_;
  std::ostringstream err_;
  platform::ErrorReporter errors_{out_, err_};
};

// A SAVETREE.BAK that differs from the newest generation becomes one; when that takes the last
// number, or the one before it, the generations are numbered anew first.
TEST_F(GenerationsTest, RenumberingPastB99KeepsABackupThatDiffersFromTheNewest) {
  for (const int newest : {98, 99}) {
    SCOPED_TRACE(newest);
    for (const auto& entry : fs::directory_iterator(slot_)) fs::remove(entry.path());
    put(tree(), "tree-0");
    put(vars(), "vars-0");
    put(slot_ / ("SAVETREE.B" + two(newest - 1)), "tree-a");
    put(slot_ / ("SAVETREE.B" + two(newest)), "tree-b");
    put(slot_ / "SAVETREE.BAK", "tree-c");
    ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
    const Listing expected{
        {"SAVETREE.DAT", "tree-1"}, {"SAVETREE.B01", "tree-a"}, {"SAVETREE.B02", "tree-b"},
        {"SAVETREE.B03", "tree-c"}, {"SAVETREE.B04", "tree-0"}, {"SAVETREE.BAK", "tree-0"},
        {"SAVETREE.ORG", "tree-0"}, {"SAVEVARS.DAT", "vars-0"}, {"SAVEVARS.ORG", "vars-0"}};
    EXPECT_EQ(expected, listing(slot_));
  }
}

// Generations 91 to 99 become 01 to 09 with their files together, the edit's own is 10, and 01
// goes whole when it is pruned.
TEST_F(GenerationsTest, RenumberingAndPruningKeepEveryPairWhole) {
  generationsUpTo99([](int number) { return number == 91 || number == 95; });
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  Listing expected{{"SAVETREE.DAT", "tree-1"},   {"SAVEVARS.DAT", "vars-0"},
                   {"SAVETREE.BAK", "tree-0"},   {"SAVEVARS.BAK", "vars-95"},
                   {"SAVETREE.ORG", "tree-org"}, {"SAVEVARS.ORG", "vars-org"},
                   {"SAVEVARS.B05", "vars-95"},  {"SAVETREE.B10", "tree-0"}};
  for (int number = 2; number <= 9; ++number) {
    expected["SAVETREE.B" + two(number)] = "tree-" + two(number + 90);
  }
  EXPECT_EQ(expected, listing(slot_));
  EXPECT_FALSE(fs::exists(slot_ / store::kJournalFileName));
  EXPECT_EQ("", err_.str());
}

// A pruned generation takes every file under its number, and a file's SAVETREE.BAK with the last
// generation of that file: after an edit of both files and nine of one, the pair is gone.
TEST_F(GenerationsTest, PruningRemovesWholeGenerations) {
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1", "vars-1"));
  for (int edit = 2; edit <= 10; ++edit) {
    ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-" + two(edit)));
  }
  Listing expected{{"SAVETREE.DAT", "tree-10"}, {"SAVEVARS.DAT", "vars-1"},
                   {"SAVETREE.BAK", "tree-09"}, {"SAVETREE.ORG", "tree-0"},
                   {"SAVEVARS.ORG", "vars-0"},  {"SAVETREE.B02", "tree-1"}};
  for (int number = 3; number <= 10; ++number) {
    expected["SAVETREE.B" + two(number)] = "tree-" + two(number - 1);
  }
  EXPECT_EQ(expected, listing(slot_));
  const std::vector<store::Generation> generations = store::slotGenerations(files());
  ASSERT_EQ(9u, generations.size());
  EXPECT_EQ(2u, generations.back().number);
}

// Both .ORG files are the slot at its first edit, whichever file that edit changes; one that is
// there is never replaced, one that is missing is made at the next edit.
TEST_F(GenerationsTest, BothOldestStatesAreOfOneMoment) {
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
  EXPECT_EQ("tree-0", contentOf(slot_ / "SAVETREE.ORG"));
  EXPECT_EQ("vars-0", contentOf(slot_ / "SAVEVARS.ORG"));
  // A file of its own: the game's next save must not write through it.
  EXPECT_FALSE(fs::equivalent(slot_ / "SAVEVARS.ORG", vars()));

  ASSERT_EQ(SlotEdit::Outcome::Committed, write("", "vars-2"));
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-3", "vars-3"));
  EXPECT_EQ("tree-0", contentOf(slot_ / "SAVETREE.ORG"));
  EXPECT_EQ("vars-0", contentOf(slot_ / "SAVEVARS.ORG"));

  fs::remove(slot_ / "SAVETREE.ORG");
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("", "vars-4"));
  EXPECT_EQ("tree-3", contentOf(slot_ / "SAVETREE.ORG"));
  EXPECT_EQ("vars-0", contentOf(slot_ / "SAVEVARS.ORG"));
  EXPECT_FALSE(fs::equivalent(slot_ / "SAVETREE.ORG", tree()));
}

// The copy of the file that the first edit leaves alone is renamed with the commit's own renames:
// a commit that fails leaves none, one cut between its renames has it made by the next run.
TEST_F(GenerationsTest, TheOldestStateOfTheOtherFileIsCommittedWithTheEdit) {
  const Listing before = listing(slot_);
  platform::armFault(platform::FaultKind::Rename, "SAVETREE.T??", 2);  // the commit's rename
  EXPECT_EQ(SlotEdit::Failure::Untouched, write("tree-1"));
  platform::disarmFaults();
  EXPECT_EQ(before, listing(slot_));

  // The first rename of a SAVEVARS.T?? name is the copy's, after the edit's. A .ORG that is
  // there when the next run finishes the commit stays as it is.
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "a .ORG made meanwhile" : "no .ORG");
    for (const auto& entry : fs::directory_iterator(slot_)) fs::remove(entry.path());
    put(tree(), "tree-0");
    put(vars(), "vars-0");
    platform::armFault(platform::FaultKind::Rename, "SAVEVARS.T??", 1);
    EXPECT_EQ(SlotEdit::Failure::Unfinished, write("tree-1"));
    platform::disarmFaults();
    EXPECT_FALSE(fs::exists(slot_ / "SAVEVARS.ORG"));
    if (there) put(slot_ / "SAVEVARS.ORG", "vars-other");
    EXPECT_EQ(slot_.string() + ": finished the edit of a skry run that was interrupted.\n",
              recover());
    const Listing expected{
        {"SAVETREE.DAT", "tree-1"}, {"SAVETREE.BAK", "tree-0"},
        {"SAVETREE.B01", "tree-0"}, {"SAVETREE.ORG", "tree-0"},
        {"SAVEVARS.DAT", "vars-0"}, {"SAVEVARS.ORG", there ? "vars-other" : "vars-0"}};
    EXPECT_EQ(expected, listing(slot_));
  }
}

// A renumbering that stops half way, a pair's first file moved and its second not, leaves its
// journal: the next run moves the rest, and no generation is split.
TEST_F(GenerationsTest, ARenumberingCutHalfWayIsFinishedByTheNextRun) {
  generationsUpTo99([](int number) { return number % 2 == 1; });
  platform::armFault(platform::FaultKind::Rename, "SAVEVARS.B93", 1);
  EXPECT_EQ(SlotEdit::Failure::Untouched, write("tree-1"));
  platform::disarmFaults();
  EXPECT_EQ("tree-93", contentOf(slot_ / "SAVETREE.B03"));
  EXPECT_EQ("vars-93", contentOf(slot_ / "SAVEVARS.B93"));
  EXPECT_TRUE(store::recoveryNeeded(slot_.string(), files()));

  EXPECT_EQ(
      slot_.string() + ": removed what an interrupted skry run left; the slot is as it was.\n",
      recover());
  Listing expected{{"SAVETREE.DAT", "tree-0"},   {"SAVEVARS.DAT", "vars-0"},
                   {"SAVETREE.BAK", "tree-99"},  {"SAVEVARS.BAK", "vars-99"},
                   {"SAVETREE.ORG", "tree-org"}, {"SAVEVARS.ORG", "vars-org"}};
  for (int number = 1; number <= 9; ++number) {
    expected["SAVETREE.B" + two(number)] = "tree-" + two(number + 90);
    if (number % 2 == 1) expected["SAVEVARS.B" + two(number)] = "vars-" + two(number + 90);
  }
  EXPECT_EQ(expected, listing(slot_));
  EXPECT_FALSE(store::recoveryNeeded(slot_.string(), files()));
}

// A pruning that stops between the files of a pair: the edit is made, and the next run removes
// the rest of the pair.
TEST_F(GenerationsTest, APruningCutHalfWayIsFinishedByTheNextRun) {
  ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1", "vars-1"));
  for (int edit = 2; edit <= 9; ++edit) {
    ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-" + two(edit)));
  }
  platform::armFault(platform::FaultKind::Unlink, "SAVEVARS.B01", 1);
  EXPECT_EQ(SlotEdit::Outcome::Committed, write("tree-10"));
  platform::disarmFaults();
  EXPECT_EQ("vars-0", contentOf(slot_ / "SAVEVARS.B01"));
  EXPECT_EQ(slot_.string() + ": finished the edit of a skry run that was interrupted.\n",
            recover());
  EXPECT_FALSE(fs::exists(slot_ / "SAVEVARS.B01"));
  EXPECT_FALSE(fs::exists(slot_ / "SAVETREE.B01"));
  EXPECT_FALSE(fs::exists(slot_ / "SAVEVARS.BAK"));
  EXPECT_EQ("tree-10", contentOf(tree()));
  EXPECT_EQ(9u, store::slotGenerations(files()).size());
}

// A journal of the generations' steps that was cut before its end was never synced: no step of
// it was made, and the next run removes it and touches nothing.
TEST_F(GenerationsTest, AJournalOfStepsThatWasCutMadeNoStep) {
  generationsUpTo99([](int number) { return number % 2 == 1; });
  const Listing before = listing(slot_);
  for (const std::string cut : {"skry generations 1\nmove 91 01\nmove 92 0", "skry gen"}) {
    SCOPED_TRACE(cut);
    put(slot_ / store::kJournalFileName, cut);
    EXPECT_EQ(slot_.string() + ": finished the edit of a skry run that was interrupted.\n",
              recover());
    EXPECT_EQ(before, listing(slot_));
  }
}

#ifndef _WIN32
// A rollback cut after some of its steps (a kill): the next run finds the edit's new file and
// puts right the rest, whichever steps were made, so that no backup stays a second name of the
// slot file.
TEST_F(GenerationsTest, ARollbackCutOnTheWayLeavesNoSecondNameOfTheSlotFile) {
  struct Case {
    const char* what;
    bool first;       // the cut edit was the slot's first
    bool generation;  // its generation is still there
    bool latest;      // SAVETREE.BAK is still the slot file
    bool original;    // SAVETREE.ORG is still the slot file
  };
  const Case cases[] = {
      {"nothing taken back", false, true, true, false},
      {"the generation taken back", false, false, true, false},
      {"SAVETREE.BAK taken back", false, true, false, false},
      {"first edit, nothing taken back", true, true, true, true},
      {"first edit, the generation taken back", true, false, true, true},
      {"first edit, SAVETREE.BAK and the generation taken back", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(slot_)) fs::remove(entry.path());
    put(tree(), "tree-0");
    put(vars(), "vars-0");
    if (!c.first) {
      ASSERT_EQ(SlotEdit::Outcome::Committed, write("tree-1"));
    }
    const Listing before = listing(slot_);
    const std::string number = c.first ? "01" : "02";
    put(slot_ / "SAVETREE.T4A", "tree-2");
    if (c.generation) fs::create_hard_link(tree(), slot_ / ("SAVETREE.B" + number));
    if (c.latest) {
      fs::remove(slot_ / "SAVETREE.BAK");
      fs::create_hard_link(tree(), slot_ / "SAVETREE.BAK");
    } else if (c.first) {
      fs::remove(slot_ / "SAVETREE.BAK");
    }
    if (c.original) fs::create_hard_link(tree(), slot_ / "SAVETREE.ORG");

    EXPECT_EQ(
        slot_.string() + ": removed what an interrupted skry run left; the slot is as it was.\n",
        recover());
    EXPECT_EQ(before, listing(slot_));
    for (const auto& entry : fs::directory_iterator(slot_)) {
      if (entry.path().filename() == "SAVETREE.DAT") continue;
      EXPECT_FALSE(fs::equivalent(entry.path(), tree())) << entry.path().filename();
    }
  }
}
#endif

}  // namespace
