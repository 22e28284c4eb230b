// The ways the earlier write path lost saves, each tried on the write protocol: traps left by
// a killed run or planted under the temporary names, links, modes and owners, two runs at
// once, and backups that a run which changes nothing must leave alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "robustness/RobustSlot.h"
#include "store/SlotLock.h"

namespace {

namespace fs = std::filesystem;
using fixture::FileSnapshot;
using fixture::SkryResult;
using robustness::RobustSlot;

std::string text(const fs::path& path) {
  const fixture::Bytes bytes = fixture::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

class WriteProtocolTest : public testing::Test {
 protected:
  fs::path slotFile(const char* name) const { return slot_.game().slotDirectory(0) / name; }
  std::string key(const char* name) const { return slot_.key(slotFile(name)); }
  std::string slotName() const { return slot_.game().slotDirectory(0).string(); }
  std::string recovered() const {
    return slotName() + ": removed what an interrupted skry run left; the slot is as it was.\n";
  }

  RobustSlot slot_;
};

// A killed "-g" of the earlier build left SAVETREE.BAK.tmp as a second name of SAVETREE.DAT,
// which the next edit emptied through its backup. Now it is only removed.
TEST_F(WriteProtocolTest, ASecondNameOfTheSaveLeftByAKilledRunIsRemovedUnread) {
  fs::create_hard_link(slotFile("SAVETREE.DAT"), slotFile("SAVETREE.BAK.tmp"));
  const std::string tree = text(slotFile("SAVETREE.DAT"));
  const SkryResult result = slot_.run({"-p", "0", "gold", "+1"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(recovered(), result.err);
  EXPECT_NE(std::string::npos, result.out.find("-- Player record updated.\n"));
  EXPECT_FALSE(fs::exists(slotFile("SAVETREE.BAK.tmp")));
  EXPECT_EQ(tree, text(slotFile("SAVETREE.BAK")));
  EXPECT_EQ(tree.size(), text(slotFile("SAVETREE.DAT")).size());
  EXPECT_NE(tree, text(slotFile("SAVETREE.DAT")));
}

// The earlier build's fixed temporary names, planted as links to the save or to a file of the
// player's: none is opened, written or followed.
TEST_F(WriteProtocolTest, LinksUnderTheEarlierTemporaryNamesAreNeverFollowed) {
  const fs::path victim = slot_.root() / "victim.txt";
  fixture::writeFile(victim, {'k', 'e', 'e', 'p'});
  struct Case {
    const char* name;
    bool symlinkToVictim;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"SAVETREE.NEW", false, {"-gk", "0"}},
      {"SAVETREE.NEW", true, {"-gk", "0"}},
      {"SAVETREE.BAK.tmp", true, {"-p", "0", "gold", "+1"}},
      {"SAVEVARS.BAK.tmp", true, {"-R", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.symlinkToVictim ? " -> victim" : " = SAVETREE.DAT"));
    RobustSlot slot;
    auto file = [&](const char* name) { return slot.game().slotDirectory(0) / name; };
    const std::string tree = text(file("SAVETREE.DAT"));
    const std::string vars = text(file("SAVEVARS.DAT"));
    if (c.symlinkToVictim) {
      fs::create_symlink(victim, file(c.name));
    } else {
      fs::create_hard_link(file("SAVETREE.DAT"), file(c.name));
    }
    const SkryResult result = slot.run(c.arguments);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("keep", text(victim));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file(c.name))));
    for (const char* name : {"SAVETREE.DAT", "SAVEVARS.DAT", "SAVETREE.BAK", "SAVEVARS.BAK"}) {
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file(name)))) << name;
    }
    // The backups hold the files as they were.
    if (fs::exists(file("SAVETREE.BAK"))) {
      EXPECT_EQ(tree, text(file("SAVETREE.BAK")));
    }
    if (fs::exists(file("SAVEVARS.BAK"))) {
      EXPECT_EQ(vars, text(file("SAVEVARS.BAK")));
    }
  }
}

// A symlinked SAVETREE.DAT stays a link; its target takes the edit, and the new file is made
// beside the target, in its directory.
TEST_F(WriteProtocolTest, ASymlinkedSlotFileStaysALinkAndItsTargetIsEdited) {
  const fs::path elsewhere = slot_.root() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::rename(slotFile("SAVETREE.DAT"), elsewhere / "tree.dat");
  fs::create_symlink(elsewhere / "tree.dat", slotFile("SAVETREE.DAT"));
  const std::string tree = text(elsewhere / "tree.dat");
  const SkryResult result = slot_.run({"-gdfkmtu", "0"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(slotFile("SAVETREE.DAT"))));
  EXPECT_NE(tree, text(elsewhere / "tree.dat"));
  EXPECT_EQ(tree, text(slotFile("SAVETREE.BAK")));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()));
}

// Mode 600 stays 600 on the new files and on every backup; a save that root edits stays its
// owner's.
TEST_F(WriteProtocolTest, ModesAndOwnersStay) {
  constexpr unsigned kNobody = 65534;
  for (const char* name : {"SAVETREE.DAT", "SAVEVARS.DAT"}) {
    ASSERT_EQ(0, ::chmod(slotFile(name).c_str(), 0600));
    if (::geteuid() == 0) {
      ASSERT_EQ(0, ::chown(slotFile(name).c_str(), kNobody, kNobody));
    }
  }
  ASSERT_EQ(0, slot_.run({"-p", "0", "gold", "+1"}).status);
  ASSERT_EQ(0, slot_.run({"-gdfkmtu", "0"}).status);
  for (const char* name : {"SAVETREE.DAT", "SAVETREE.BAK", "SAVETREE.B01", "SAVETREE.B02",
                           "SAVETREE.ORG", "SAVEVARS.DAT", "SAVEVARS.BAK", "SAVEVARS.ORG"}) {
    struct stat status;
    ASSERT_EQ(0, ::stat(slotFile(name).c_str(), &status)) << name;
    EXPECT_EQ(0600u, status.st_mode & 07777) << name;
    if (::geteuid() == 0) {
      EXPECT_EQ(kNobody, status.st_uid) << name;
    }
  }
}

// Each edit keeps the state before it: the original survives a second edit, and the last nine
// states are there to go back to.
TEST_F(WriteProtocolTest, EveryEditKeepsAGeneration) {
  std::vector<std::string> states{text(slotFile("SAVETREE.DAT"))};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(0, slot_.run({"-p", "0", "gold", "+1"}).status);
    states.push_back(text(slotFile("SAVETREE.DAT")));
  }
  EXPECT_EQ(states[0], text(slotFile("SAVETREE.ORG")));
  EXPECT_EQ(states[0], text(slotFile("SAVETREE.B01")));
  EXPECT_EQ(states[1], text(slotFile("SAVETREE.B02")));
  EXPECT_EQ(states[2], text(slotFile("SAVETREE.B03")));
  EXPECT_EQ(states[2], text(slotFile("SAVETREE.BAK")));
}

// Runs that change nothing write nothing and leave every backup as it was: a change by 0 once
// the dagger is as "-p" sets it, a second "-d", a second "-R", and a "-g" that fails after the
// earlier "-R".
TEST_F(WriteProtocolTest, RunsThatChangeNothingLeaveTheBackupsAlone) {
  ASSERT_EQ(0, slot_.run({"-d", "0"}).status);
  ASSERT_EQ(0, slot_.run({"-R", "0"}).status);
  ASSERT_EQ(0, slot_.run({"-p", "0", "gold", "+0"}).status);
  const FileSnapshot before = slot_.snapshot();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-p", "0", "gold", "+0"}, {"-d", "0"}, {"-R", "0"}}) {
    SCOPED_TRACE(arguments[0]);
    const SkryResult result = slot_.run(arguments);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(before, slot_.snapshot());
  }
  fixture::SkryInvocation failing;
  failing.program = SKRY_FAULTS_PATH;
  failing.environment["SKRY_FAULT"] = "write:SAVEVARS.T??:1";
  EXPECT_EQ(4, slot_.run({"-gdfkmtu", "0"}, failing).status);
  EXPECT_EQ(before, slot_.snapshot());
}

// The build with the test hook, which tries once more after its pause between tries in place
// of waiting three seconds for a slot that another run holds.
fixture::SkryInvocation brieflyWaiting() {
  fixture::SkryInvocation invocation;
  invocation.program = SKRY_FAULTS_PATH;
  invocation.environment["SKRY_LOCK_WAIT"] = "1";
  return invocation;
}

// One editor at a time: while another run holds the slot, an edit waits, then fails with one
// line naming the slot and changes nothing.
TEST_F(WriteProtocolTest, ASecondEditorWaitsThenGivesUp) {
  store::SlotLock other;
  ASSERT_EQ(store::SlotLock::Outcome::Held,
            other.take(slot_.game().slotDirectory(0).string(), store::SlotLock::Kind::Exclusive,
                       std::chrono::milliseconds(0)));
  const FileSnapshot before = slot_.snapshot();
  const SkryResult result = slot_.run({"-p", "0", "gold", "+1"}, brieflyWaiting());
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(slotName() + ": another skry is editing this slot; nothing was changed.\n", result.err);
  EXPECT_EQ(before, slot_.snapshot());
}

// A run of what slot_.run runs (the node build in .ci/web, whose flock succeeded always) while
// another run holds the slot with kind, which lets go of it after half a second: the files that
// the run changed meanwhile, and its result.
struct HeldRun {
  std::vector<std::string> changedMeanwhile;
  SkryResult result;
};
HeldRun runWhileHeld(const RobustSlot& slot, store::SlotLock::Kind kind,
                     const std::vector<std::string>& arguments) {
  store::SlotLock other;
  EXPECT_EQ(store::SlotLock::Outcome::Held,
            other.take(slot.game().slotDirectory(0).string(), kind, std::chrono::milliseconds(0)));
  const FileSnapshot before = slot.snapshot();
  HeldRun held;
  std::thread run([&] { held.result = slot.run(arguments); });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  held.changedMeanwhile = fixture::changedFiles(before, slot.snapshot());
  // The waiting run's own lock link comes and goes as it tries (the node build makes it before
  // it looks for the other run's flock): only the slot's files count.
  const auto lockLink = std::remove_if(
      held.changedMeanwhile.begin(), held.changedMeanwhile.end(), [](const std::string& name) {
        return name.size() >= 8 && name.compare(name.size() - 8, 8, "SKRY.LCK") == 0;
      });
  held.changedMeanwhile.erase(lockLink, held.changedMeanwhile.end());
  other.release();
  run.join();
  return held;
}

// An edit waits for the run that holds the slot, an editor or a reader, and is made once it
// lets go.
TEST_F(WriteProtocolTest, AnEditWaitsForTheRunThatHoldsTheSlot) {
  for (const store::SlotLock::Kind kind :
       {store::SlotLock::Kind::Exclusive, store::SlotLock::Kind::Shared}) {
    SCOPED_TRACE(kind == store::SlotLock::Kind::Shared ? "shared" : "exclusive");
    const std::string tree = text(slotFile("SAVETREE.DAT"));
    const HeldRun held = runWhileHeld(slot_, kind, {"-p", "0", "gold", "+1"});
    EXPECT_EQ(std::vector<std::string>{}, held.changedMeanwhile);
    EXPECT_EQ(0, held.result.status) << held.result.err;
    EXPECT_TRUE(tree != text(slotFile("SAVETREE.DAT"))) << "no edit";
  }
}

// A read-only run that finds an interrupted commit finishes it holding the slot alone: not
// while another run shares the slot, but once it lets go.
TEST_F(WriteProtocolTest, ARecoveringReaderWaitsForTheRunsThatShareTheSlot) {
  fixture::SkryInvocation cut;
  cut.program = SKRY_FAULTS_PATH;
  cut.environment["SKRY_FAULT"] = "rename:SAVEVARS.T??:2";
  ASSERT_EQ(4, slot_.run({"-gdfkmtu", "0"}, cut).status);
  ASSERT_TRUE(fs::exists(slotFile("SKRY.JNL")));
  const HeldRun held = runWhileHeld(slot_, store::SlotLock::Kind::Shared, {"-l", "0"});
  EXPECT_EQ(std::vector<std::string>{}, held.changedMeanwhile);
  EXPECT_EQ(0, held.result.status);
  EXPECT_EQ(slotName() + ": finished the edit of a skry run that was interrupted.\n",
            held.result.err);
  EXPECT_FALSE(fs::exists(slotFile("SKRY.JNL")));
}

// The node build's lock is the link SKRY.LCK naming its process: an edit is kept out while that
// process runs, and removes the link of one that has ended.
TEST_F(WriteProtocolTest, TheLockLinkOfAnotherProcessKeepsEditsOutWhileItRuns) {
  const pid_t ended = ::fork();
  ASSERT_LE(0, ended);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(ended, ::waitpid(ended, nullptr, 0));
  const fs::path lock = slotFile("SKRY.LCK");
  fs::create_symlink(std::to_string(::getpid()), lock);
  const FileSnapshot before = slot_.snapshot();
  SkryResult result = slot_.run({"-p", "0", "gold", "+1"}, brieflyWaiting());
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(slotName() + ": another skry is editing this slot; nothing was changed.\n", result.err);
  EXPECT_EQ(std::vector<std::string>{}, fixture::changedFiles(before, slot_.snapshot()));

  fs::remove(lock);
  fs::create_symlink(std::to_string(ended), lock);
  result = slot_.run({"-p", "0", "gold", "+1"}, brieflyWaiting());
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
  EXPECT_TRUE(before.at(key("SAVETREE.DAT")) != text(slotFile("SAVETREE.DAT"))) << "no edit";
}

// The build with the test hook run as an ordinary user who owns the game (root, which may open
// any file, drops to nobody: the program is copied into the game's directory, which that user
// can enter when the build's cannot).
fixture::SkryInvocation asOrdinaryUser(const RobustSlot& slot) {
  fixture::SkryInvocation invocation = brieflyWaiting();
  if (::geteuid() != 0) return invocation;
  constexpr unsigned kNobody = 65534;
  invocation.user = kNobody;
  invocation.program = slot.root() / "skry_faults";
  fs::copy_file(SKRY_FAULTS_PATH, invocation.program);
  for (const auto& entry : fs::recursive_directory_iterator(slot.root())) {
    EXPECT_EQ(0, ::lchown(entry.path().c_str(), kNobody, kNobody)) << entry.path();
  }
  EXPECT_EQ(0, ::chown(slot.root().c_str(), kNobody, kNobody));
  fs::permissions(invocation.program,
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  return invocation;
}

// SKRY.LCK as an earlier build left it when a run of root was killed: root's, and the editor
// may not open it. It is the lock no more: while another run holds the slot the edit is kept
// out, and after it the file is removed and the edit made. (The earlier build went on without
// the lock: two editors both said "-- Done.", and one edit was lost.)
TEST_F(WriteProtocolTest, ALockFileThatCannotBeOpenedNeitherLetsInNorKeepsOut) {
  const fixture::SkryInvocation editor = asOrdinaryUser(slot_);
  const fs::path lock = slotFile("SKRY.LCK");
  auto leaveLockFile = [&] {
    fixture::writeFile(lock, {});
    fs::permissions(lock, fs::perms::none);
  };
  leaveLockFile();
  store::SlotLock other;
  ASSERT_EQ(store::SlotLock::Outcome::Held,
            other.take(slot_.game().slotDirectory(0).string(), store::SlotLock::Kind::Exclusive,
                       std::chrono::milliseconds(0)));
  const FileSnapshot before = slot_.snapshot();
  SkryResult result = slot_.run({"-p", "0", "gold", "+1"}, editor);
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(slotName() + ": another skry is editing this slot; nothing was changed.\n", result.err);
  EXPECT_EQ(std::vector<std::string>{}, fixture::changedFiles(before, slot_.snapshot()));
  other.release();

  leaveLockFile();
  result = slot_.run({"-p", "0", "gold", "+1"}, editor);
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
  EXPECT_TRUE(before.at(key("SAVETREE.DAT")) != text(slotFile("SAVETREE.DAT"))) << "no edit";
}

// A lock file of another user that the editor may not remove (the folder has the sticky bit,
// as /tmp has): the edit ends with status 4 and a line that says what to do, changing nothing.
TEST_F(WriteProtocolTest, ALockFileThatCannotBeRemovedEndsTheEditWithAWordOnWhatToDo) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's file needs root";
  const fixture::SkryInvocation editor = asOrdinaryUser(slot_);
  const fs::path lock = slotFile("SKRY.LCK");
  fixture::writeFile(lock, {});
  fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path directory = slot_.game().slotDirectory(0);
  ASSERT_EQ(0, ::chown(directory.c_str(), 0, 0));
  ASSERT_EQ(0, ::chmod(directory.c_str(), 01777));
  const FileSnapshot before = slot_.snapshot();
  const SkryResult result = slot_.run({"-p", "0", "gold", "+1"}, editor);
  EXPECT_EQ(4, result.status);
  EXPECT_EQ(slotName() + ": cannot lock this slot: " + lock.string() +
                "(1) Operation not permitted; nothing was changed. It is left from a skry run "
                "that has ended: remove it, then run skry again.\n",
            result.err);
  EXPECT_EQ(std::vector<std::string>{}, fixture::changedFiles(before, slot_.snapshot()));
}

// Two shells each running many edits of the gold at once, one of them the native build and the
// other what slot_.run runs (the node build in .ci/web, which removed the native run's new
// files, and whose backup a native rollback removed): every run that says it succeeded changed
// the gold once, and every other said another skry was editing the slot.
TEST_F(WriteProtocolTest, TwoEditorsAtOnceLoseNoEdit) {
  constexpr int kRunsEach = 15;
  std::atomic<int> succeeded{0};
  std::atomic<int> refused{0};
  auto shell = [&](const fixture::SkryInvocation& invocation) {
    for (int i = 0; i < kRunsEach; ++i) {
      const SkryResult result = slot_.run({"-p", "0", "gold", "+1"}, invocation);
      if (result.status == 0) {
        ++succeeded;
      } else if (result.status == 4 &&
                 result.err.find("another skry is editing this slot") != std::string::npos) {
        ++refused;
      }
    }
  };
  fixture::SkryInvocation native;
  native.program = SKRY_PATH;
  std::thread first(shell, native);
  std::thread second(shell, fixture::SkryInvocation{});
  first.join();
  second.join();
  EXPECT_EQ(2 * kRunsEach, succeeded + refused);
  // One edit that raises the gold by the number of runs that succeeded gives the same file.
  RobustSlot reference;
  ASSERT_EQ(0, reference.run({"-p", "0", "gold", "+" + std::to_string(succeeded.load())}).status);
  EXPECT_EQ(text(reference.game().saveTreePath(0)), text(slotFile("SAVETREE.DAT")));
}

}  // namespace
